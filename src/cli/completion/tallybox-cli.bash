# bash completion for tallybox-cli: commands, each command's options, the
# forms, layouts and namespaces, and file names where a command takes a file.

_tallybox_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="new form inspect sort list find show add delete export import check compact scan rekey names help"
    local layouts="urn windows-hex ldap immutable-id base64 base64url mysql-swap msi-packed oid decimal ulid dotnet-x idl hex java-legacy csharp-legacy int-array bluetooth"

    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version -V" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}

    # --form=VALUE: bash splits it at the "=", as "--form" "=" "VALUE".
    if [[ $cur == "=" ]]; then
        cur=""
    elif [[ $prev == "=" ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    case $prev in
        --form)
            local conversions=""
            [[ $command == form ]] && conversions="v1 v6"
            COMPREPLY=($(compgen -W "none plain registry static-const define-guid ole-create $layouts $conversions" -- "$cur"))
            return ;;
        --from)
            COMPREPLY=($(compgen -W "$layouts" -- "$cur"))
            return ;;
        --bound)
            COMPREPLY=($(compgen -W "lower upper" -- "$cur"))
            return ;;
        --namespace)
            COMPREPLY=($(compgen -W "@dns @url @oid @x500 dns url oid x500" -- "$cur"))
            return ;;
        --name-encoding)
            COMPREPLY=($(compgen -W "utf-8 utf-16le utf-16be hex" -- "$cur"))
            return ;;
        --for)
            COMPREPLY=($(compgen -W "sqlserver" -- "$cur"))
            return ;;
        --order)
            COMPREPLY=($(compgen -W "bytes sqlserver text" -- "$cur"))
            return ;;
        --format)
            if [[ $command == names ]]; then
                COMPREPLY=($(compgen -W "csv json lines source" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "text json jsonl sarif github" -- "$cur"))
            fi
            return ;;
        --as)
            return ;;
        --store|-o|--output|--map|--undo|--source|--baseline|--write-baseline|--config)
            _tallybox_cli_files
            return ;;
        -n)
            # new's --count; rekey's -n is --dry-run, which takes no value.
            [[ $command == new ]] && return ;;
        --count|--name|--id|--description|--wait|--at|--node|--v8|--since|--max-filesize|--keep|--only)
            return ;;
    esac

    local options
    case $command in
        new) options="--count -n --form --v1 --v6 --v7 --v8 --node --for --at --bound --v3 --v5 --namespace --no-namespace --name --name-encoding --lower --json --copy" ;;
        form) options="--form --from --lower" ;;
        inspect) options="--json --from --lower --store" ;;
        sort) options="--order --from --form --lower" ;;
        list) options="--store --wait --json --csv --lower" ;;
        find) options="--store --wait --json --csv --from --lower" ;;
        show) options="--store --wait --form --json --lower" ;;
        add) options="--store --wait --id --description --allow-duplicate" ;;
        delete) options="--store --wait" ;;
        export) options="--json --csv --header --store --wait --output -o --lower" ;;
        import) options="--store --wait --replace --allow-duplicate --json --csv" ;;
        check) options="--store" ;;
        compact) options="--store --wait" ;;
        scan) options="--store --bare --json --format --problems --strict --baseline --write-baseline --staged --since --config --no-config --max-filesize --verbose" ;;
        rekey) options="--store --bare --dry-run -n --map --undo --keep --only --allow-dirty --max-filesize" ;;
        names)
            if [[ $COMP_CWORD -eq 2 ]]; then
                COMPREPLY=($(compgen -W "import list find forget sources" -- "$cur"))
                return
            fi
            options="--json --csv --source --as --format --store" ;;
        help)
            [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return ;;
        *) return ;;
    esac
    options="$options --quiet -q --help"

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command == import || $command == check || $command == compact || $command == scan ||
            $command == rekey || ($command == names && ${COMP_WORDS[2]} == import) ]]; then
        _tallybox_cli_files
    elif [[ $command == show || $command == delete ]]; then
        _tallybox_cli_stored_ids
    fi
}

# File names that begin with $cur, one per line of compgen's output: a name
# with blanks (or glob characters) stays one word.
_tallybox_cli_files()
{
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

# The IDs in the store that the command line names (--store), or in
# Tallybox's own: the first column of "list", up to its two spaces.
_tallybox_cli_stored_ids()
{
    local store=() i line ids=()
    for ((i = 2; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == --store ]]; then
            [[ ${COMP_WORDS[i+1]} == "=" ]] && store=(--store "${COMP_WORDS[i+2]}") || store=(--store "${COMP_WORDS[i+1]}")
        elif [[ ${COMP_WORDS[i]} == --store=* ]]; then
            store=(--store "${COMP_WORDS[i]#--store=}")
        fi
    done
    while IFS= read -r line; do
        ids+=("${line%%  *}")
    done < <("${COMP_WORDS[0]}" list "${store[@]}" 2>/dev/null)
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "${ids[*]}" -- "$cur"))
}

complete -F _tallybox_cli tallybox-cli
