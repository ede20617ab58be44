/*
 * Keeps named numbers in a JSON object in memory, loaded once at construction and written back in
 * full whenever a setter or DeleteKey changes something. Loading tells three bad cases apart: a
 * missing file gives empty settings, an unreadable one also sets keepFile_ so that Write refuses
 * to replace it, and a corrupt one is renamed aside. Getters never fail; a missing name, a wrong
 * type or an out-of-range number yields the caller's default.
 */
#include "engine/core/StoredSettings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/AppPaths.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/JsonReader.h"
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

std::filesystem::path FreeAsidePath(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    // Tries ".corrupt", then ".corrupt.1", ".corrupt.2" and so on, so earlier corrupt copies are
    // kept. An error from exists() reads as false and ends the search.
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
    // The widened float is the fallback if the conversion to text fails.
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
    // A variable that is set but empty counts as unset.
    if (const char* file = std::getenv("BATTLE_SETTINGS_FILE"); file && *file) return file;
    return AppPaths::ConfigDir() / "settings.json";
}

// values_ starts as an empty object, so each early return from Load leaves settings that can be
// read and changed.
StoredSettings::StoredSettings(std::filesystem::path file)
    : file_(std::move(file)), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    Load();
}

StoredSettings::~StoredSettings() = default;

void StoredSettings::Load() {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file_, ec);
    // A status that could not be determined also counts as not existing here, so ec is needed to
    // tell a missing file from a hidden one.
    if (!std::filesystem::exists(status)) {
        // Missing is normal (first run); anything else that hides the file is not ours to replace.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
            keepFile_ = true;
            Log::Error("Cannot read stored settings file '" + file_.string() + "' (" + ec.message() +
                       "); leaving it as it is: settings start empty and are not saved");
        }
        return;
    }

    // Something we cannot read (no permission, not a regular file: a FIFO would block) is left
    // alone, byte for byte: settings are not saved over it.
    std::string text;
    // Stays empty as long as reading succeeds; any text in it means the contents must not be
    // judged or replaced.
    std::string problem;
    if (!std::filesystem::is_regular_file(status)) {
        problem = "not a regular file";
    } else {
        std::ifstream in(file_, std::ios::binary);
        if (!in) problem = std::strerror(errno);
        else text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (problem.empty() && in.bad()) problem = "read failed";
    }
    if (!problem.empty()) {
        keepFile_ = true;
        Log::Error("Cannot read stored settings file '" + file_.string() + "' (" + problem +
                   "); leaving it as it is: settings start empty and are not saved");
        return;
    }

    std::string fault;
    TextPosition where;
    nlohmann::json parsed;
    JsonReader::Error error;
    if (JsonReader::Parse(text, parsed, error)) {
        if (parsed.is_object()) {
            *values_ = std::move(parsed);
            return;
        }
        // Valid JSON such as "[1]" parses but cannot hold named settings, so it is treated as
        // corrupt, with the first non-blank byte as its position.
        fault = "the top level is not an object";
        where = PositionOf(text, text.find_first_not_of(" \t\r\n") + 1);
    } else {
        fault = error.message;
        where = PositionOf(text, error.offset + 1);
    }

    // Read and found corrupt: set aside, so the next write does not destroy it.
    const std::filesystem::path aside = FreeAsidePath(file_);
    // On success this clears ec, which then selects the wording of the log line below.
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
    // Integers are accepted too, so a hand-written 1 reads as 1.0f. GetInt is stricter: it gives
    // the default for 3.0.
    if (it == values_->end() || !it->is_number()) return defaultValue;
    // A number beyond the float range would come back as infinity.
    const double value = it->get<double>();
    return std::abs(value) <= double(std::numeric_limits<float>::max()) ? float(value) : defaultValue;
}

int StoredSettings::GetInt(std::string_view name, int defaultValue) const {
    const auto it = values_->find(name);
    if (it == values_->end() || !it->is_number_integer()) return defaultValue;
    // nlohmann parses non-negative integers as unsigned. Reading 18446744073709551615 as int64
    // would give -1 and pass the range check, so unsigned values are compared in their own type.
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
    // JSON has no NaN or infinity, and nlohmann would write null in their place.
    if (!std::isfinite(value)) {
        Log::Error("Stored setting '" + std::string(name) + "' not changed: the value is not a finite number");
        return;
    }
    nlohmann::json stored = AsStoredNumber(value);
    auto it = values_->find(name);
    // nlohmann compares 1 and 1.0 as equal, so the type is checked as well: an integer 1 is
    // replaced by 1.0 even though the value matches.
    if (it != values_->end() && *it == stored && it->is_number_float()) return;
    (*values_)[std::string(name)] = std::move(stored);
    Changed();
}

void StoredSettings::SetInt(std::string_view name, int value) {
    auto it = values_->find(name);
    // As in SetFloat, the type counts: a stored 5.0 must become 5, or GetInt would go on returning
    // its default.
    if (it != values_->end() && it->is_number_integer() && *it == value) return;
    (*values_)[std::string(name)] = value;
    Changed();
}

// True for a value of any type, even one for which the getters return their default.
bool StoredSettings::HasKey(std::string_view name) const { return values_->contains(name); }

void StoredSettings::DeleteKey(std::string_view name) {
    // Deleting an absent name changes nothing and so writes nothing.
    if (values_->erase(std::string(name)) > 0) Changed();
}

// Writes even when nothing has changed, so a caller can retry after a failed write and see the
// result.
bool StoredSettings::Save() { return Write(); }

// The result is dropped because Write logs failures itself; the new value stays in memory either
// way.
void StoredSettings::Changed() { Write(); }

bool StoredSettings::Write() {
    if (keepFile_) {
        if (!lastWriteFailed_)
            Log::Error("Stored settings not saved: '" + file_.string() + "' could not be read and is left as it is");
        lastWriteFailed_ = true;
        return false;
    }
    std::string error;
    const bool ok = AtomicFile::Write(file_, values_->dump(2) + "\n", &error);
    // One line per run of failures, not one per slider step.
    if (!ok && !lastWriteFailed_) Log::Error("Cannot save stored settings: " + error);
    // A success resets the flag, so the next run of failures is logged again.
    lastWriteFailed_ = !ok;
    return ok;
}

}  // namespace eng
