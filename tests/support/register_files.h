#pragma once

// Register files crafted for the tests of what the program accepts.
#include "store/database.h"
#include "store/schema.h"

#include <map>
#include <string>
#include <vector>

namespace bank_draft::testing {

// A register made statement by statement: the program's tables, some
// replaced by `replaced` (an empty text leaves the table out), then `extra`.
inline void make_register(const std::string& path, const std::map<std::string, std::string>& replaced,
                          const std::vector<std::string>& extra)
{
    Connection conn(path);
    for (const auto& table : register_tables()) {
        const auto it = replaced.find(table.name);
        const std::string sql = it == replaced.end() ? table.create_sql : it->second;
        if (!sql.empty())
            conn.execute(sql);
    }
    for (const auto& sql : extra)
        conn.execute(sql);
}

// The bytes of a database with the start of its middle page scribbled over:
// a table's page header, so the file no longer reads as a sound register.
inline std::string damaged_in_the_middle(std::string bytes)
{
    const std::size_t page = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    const std::size_t start = bytes.size() / 2 / page * page;
    for (std::size_t i = start; i < start + 600 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5 ^ i);
    return bytes;
}

}  // namespace bank_draft::testing
