#include "platform/NewGuid.h"

#include <cctype>
#include <uuid/uuid.h>

std::string NewGuidText()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    std::string result(text, 36);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}
