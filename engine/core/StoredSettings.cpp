#include "engine/core/StoredSettings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/AppPaths.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// nlohmann reports the offset of the byte after the fault; point at the byte itself.
TextPosition PositionOf(const std::string& text, std::size_t byte) {
    TextPosition pos;
    const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++pos.line;
            pos.column = 1;
        } else {
            ++pos.column;
        }
    }
    return pos;
}

// nlohmann's messages start with "[json.exception...] parse error at line L, column C: ";
// the position is given separately, so keep only the reason.
std::string ReasonOf(const std::string& what) {
    const std::size_t at = what.find("column ");
    if (at == std::string::npos) return what;
    const std::size_t colon = what.find(": ", at);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

std::filesystem::path FreeAsidePath(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt." + std::to_string(n);
    }
    return aside;
}

// Stores the decimal a float prints as ("0.3", not 0.30000001192092896) so the file reads plainly;
// it converts back to the same float.
double AsStoredNumber(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    double result = value;
    if (ec == std::errc()) std::from_chars(buffer, end, result);
    return result;
}

}  // namespace

StoredSettings& StoredSettings::Default() {
    static StoredSettings instance(DefaultFilePath());
    return instance;
}

std::filesystem::path StoredSettings::DefaultFilePath() {
    if (const char* file = std::getenv("BATTLE_SETTINGS_FILE"); file && *file) return file;
    return AppPaths::ConfigDir() / "settings.json";
}

StoredSettings::StoredSettings(std::filesystem::path file)
    : file_(std::move(file)), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    Load();
}

StoredSettings::~StoredSettings() = default;

void StoredSettings::Load() {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file_, ec);
    if (!std::filesystem::exists(status)) return;

    // Something we cannot read is not ours to move aside; writes will report it too.
    std::ifstream in(file_, std::ios::binary);
    std::string text;
    if (std::filesystem::is_regular_file(status) && in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!std::filesystem::is_regular_file(status) || !in || in.bad()) {
        Log::Error("Cannot read stored settings file '" + file_.string() + "'; starting with empty settings");
        return;
    }

    std::string fault;
    TextPosition where;
    try {
        nlohmann::json parsed = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
        if (parsed.is_object()) {
            *values_ = std::move(parsed);
            return;
        }
        fault = "the top level is not an object";
        where = PositionOf(text, text.find_first_not_of(" \t\r\n") + 1);
    } catch (const nlohmann::json::parse_error& e) {
        fault = ReasonOf(e.what());
        where = PositionOf(text, e.byte);
    }

    const std::filesystem::path aside = FreeAsidePath(file_);
    std::filesystem::rename(file_, aside, ec);
    std::string line = "Stored settings file '" + file_.string() + "' is corrupt at line " +
                       std::to_string(where.line) + ", column " + std::to_string(where.column) + ": " +
                       fault + "; ";
    line += ec ? "could not move it aside (" + ec.message() + ")" : "moved it to '" + aside.string() + "'";
    line += "; starting with empty settings";
    Log::Error(line);
}

float StoredSettings::GetFloat(std::string_view name, float defaultValue) const {
    const auto it = values_->find(name);
    if (it == values_->end() || !it->is_number()) return defaultValue;
    return it->get<float>();
}

int StoredSettings::GetInt(std::string_view name, int defaultValue) const {
    const auto it = values_->find(name);
    if (it == values_->end() || !it->is_number_integer()) return defaultValue;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? defaultValue
                                                                                : static_cast<int>(v);
    }
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(v);
}

void StoredSettings::SetFloat(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        Log::Error("Stored setting '" + std::string(name) + "' not changed: the value is not a finite number");
        return;
    }
    nlohmann::json stored = AsStoredNumber(value);
    auto it = values_->find(name);
    if (it != values_->end() && *it == stored && it->is_number_float()) return;
    (*values_)[std::string(name)] = std::move(stored);
    Changed();
}

void StoredSettings::SetInt(std::string_view name, int value) {
    auto it = values_->find(name);
    if (it != values_->end() && it->is_number_integer() && *it == value) return;
    (*values_)[std::string(name)] = value;
    Changed();
}

bool StoredSettings::HasKey(std::string_view name) const { return values_->contains(name); }

void StoredSettings::DeleteKey(std::string_view name) {
    if (values_->erase(std::string(name)) > 0) Changed();
}

bool StoredSettings::Save() { return Write(); }

void StoredSettings::Changed() { Write(); }

bool StoredSettings::Write() {
    std::string error;
    const bool ok = AtomicFile::Write(file_, values_->dump(2) + "\n", &error);
    // One line per run of failures, not one per slider step.
    if (!ok && !lastWriteFailed_) Log::Error("Cannot save stored settings: " + error);
    lastWriteFailed_ = !ok;
    return ok;
}

}  // namespace eng
