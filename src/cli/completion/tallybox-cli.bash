# bash completion for tallybox-cli: commands, each command's options, the
# forms and namespaces, and file names where a command takes a file.

_tallybox_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="new form inspect list find show add delete export import check compact help"

    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version -V" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}

    case $prev in
        --form)
            COMPREPLY=($(compgen -W "none plain registry static-const define-guid ole-create" -- "$cur"))
            return ;;
        --namespace)
            COMPREPLY=($(compgen -W "dns url oid x500" -- "$cur"))
            return ;;
        --store|-o|--output)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        -n|--count|--name|--id|--description|--wait)
            return ;;
    esac

    local options
    case $command in
        new) options="--count -n --form --v7 --v3 --v5 --namespace --name --lower --json --copy" ;;
        form) options="--form --lower" ;;
        inspect) options="--json --lower" ;;
        list|find) options="--store --wait --json --csv --lower" ;;
        show) options="--store --wait --form --json --lower" ;;
        add) options="--store --wait --id --description" ;;
        delete) options="--store --wait" ;;
        export) options="--json --csv --header --store --wait --output -o --lower" ;;
        import) options="--store --wait --replace --json --csv" ;;
        check) options="--store" ;;
        compact) options="--store --wait" ;;
        help)
            [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return ;;
        *) return ;;
    esac
    options="$options --quiet -q --help"

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command == import || $command == check || $command == compact ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -F _tallybox_cli tallybox-cli
