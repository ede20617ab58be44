#pragma once
// A strings folder of the test's own, written file by file, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace eng {

struct StringsFolder {
    std::filesystem::path root;

    StringsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "strings-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    ~StringsFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    StringsFolder(const StringsFolder&) = delete;
    StringsFolder& operator=(const StringsFolder&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // en, ru, ja, with a table "Main" that has a greeting and a money pattern in each.
    void WriteThreeLocales() const {
        Write("locales.json", R"({"locales": [{"code": "en", "name": "English"}, {"code": "ru", "name": "Русский"},
                                              {"code": "ja", "name": "日本語"}]})");
        Write("Main/en.json", R"({"Hello": "Hello", "Money": "Money: {0}"})");
        Write("Main/ru.json", R"({"Hello": "Привет", "Money": "Деньги: {0}"})");
        Write("Main/ja.json", R"(// comments are allowed
                                 {"Hello": "こんにちは", "Money": "資金: {0}"})");
    }
};

}  // namespace eng
