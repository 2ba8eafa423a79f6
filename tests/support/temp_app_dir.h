#pragma once

#include <gtest/gtest.h>

#include <string>

namespace bank_draft::testing {

// A fresh application directory per test: paths and settings point into it,
// and it is removed afterwards.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    TempAppDir(const TempAppDir&) = delete;
    TempAppDir& operator=(const TempAppDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

// A test fixture with a temporary application directory and a created database.
class AppDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TempAppDir dir;
};

}  // namespace bank_draft::testing
