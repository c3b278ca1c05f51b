// A per-user store in memory that keeps values as the text a hand-editable
// store would, integers included.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "settings/records.h"

// Integers are parsed again on each read, so a test can put malformed text straight into values
// and see the caller's default come back.
class MemoryStore : public HighlightStore {
public:
    // Text put here directly must use the form that key() builds, or the readers will not find it.
    std::map<std::string, std::string> values;  // "Section/Name"

    bool KeyExists(std::string_view section) override
    {
        // The slash belongs to the prefix: without it, section "High" would match
        // "Highlight/Comment".
        const std::string prefix = std::string(section) + '/';
        for (const auto& [key, value] : values) {
            if (key.starts_with(prefix))
                return true;
        }
        return false;
    }
    std::int32_t ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) override
    {
        const auto found = values.find(key(section, name));
        // Text that does not parse counts as missing: "abc" gives defaultValue, "7" gives 7.
        return found == values.end() ? defaultValue : ParseStoredInteger(found->second).value_or(defaultValue);
    }
    std::string ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) override
    {
        const auto found = values.find(key(section, name));
        // The default is for absent entries only; one stored as empty text comes back empty.
        return found == values.end() ? std::string(defaultValue) : found->second;
    }
    void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) override
    {
        values[key(section, name)] = std::to_string(value);
    }
    void WriteString(std::string_view section, std::string_view name, std::string_view value) override
    {
        values[key(section, name)] = std::string(value);
    }

    static std::string key(std::string_view section, std::string_view name)
    {
        return std::string(section) + '/' + std::string(name);
    }
};

