#pragma once
// Environment variables set for one test and given back as they were when the
// object ends, however the test ends.
#include <cstdlib>
#include <string>
#include <vector>

class ScopedEnv {
public:
    ScopedEnv() = default;
    // Sets name to value (nullptr: unsets it) for the life of the object.
    ScopedEnv(const char* name, const char* value) { Set(name, value); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it)
            it->had ? setenv(it->name.c_str(), it->value.c_str(), 1) : unsetenv(it->name.c_str());
    }

    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        FSaved.push_back({name, old ? old : "", old != nullptr});
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    void Set(const char* name, const std::string& value) { Set(name, value.c_str()); }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool had;
    };
    std::vector<Saved> FSaved;
};
