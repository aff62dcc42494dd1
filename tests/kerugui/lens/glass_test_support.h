#pragma once

#include "lens/glass_lens_link.h"
#include "lens/glass_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Every glass test starts from the program's start state and a folder of its own.
class glass_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_glass_subsystem();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("glass_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(public_glc());
        std::filesystem::create_directories(private_glc());
        glass_conditions().public_root = (folder_ / "public").string();
        glass_conditions().private_root = (folder_ / "private").string();
    }
    void TearDown() override
    {
        reset_glass_subsystem();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path public_glc() const { return folder_ / "public" / "bin" / "glc"; }
    std::filesystem::path private_glc() const { return folder_ / "private" / "bin" / "glc"; }
    static void write_file(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read_file(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void set_wavelengths(std::vector<double> w) { glass_conditions().wavelengths = std::move(w); }

    std::filesystem::path folder_;
};
