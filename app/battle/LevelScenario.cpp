/*
 * Reads a level scenario from a JSON file and refuses anything it does not fully understand. Load
 * parses the text, builds a Reader that maps JSON pointers back to lines and columns, rejects
 * duplicate and unknown keys, then checks the top-level fields and hands each action to
 * ReadAction. Helpers return false on a fault and leave the message in the Reader, from which Load
 * copies it to the caller. The accepted actions are finally sorted by frame.
 */
#include "LevelScenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/scene/JsonPositionIndex.h"

namespace {

using json = nlohmann::json;

// Ties checks on the parsed values to places in the text: the parsed tree is addressed by JSON
// pointer, and the index built from the same text turns such a pointer into a position. It also
// holds the error of the current load.
class Reader {
public:
    Reader(std::string file, std::string_view text) : file_(std::move(file)), index_(eng::JsonPositionIndex::Build(text)) {}

    std::string Site(const std::string& pointer) const {
        const eng::JsonPositionIndex::Position p = index_.Find(pointer);
        return file_ + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
    }
    // Returns false in every case so that a check can end with "return r.Fail(...)". The first
    // message is kept, so a later call cannot hide the original cause.
    bool Fail(const std::string& pointer, const std::string& field, const std::string& what) {
        if (error_.empty()) error_ = Site(pointer) + ": " + field + ": " + what;
        return false;
    }
    const std::string& Error() const { return error_; }
    const std::vector<eng::JsonPositionIndex::DuplicateKey>& Duplicates() const { return index_.DuplicateKeys(); }

private:
    std::string file_;
    eng::JsonPositionIndex index_;
    std::string error_;
};

std::string Kind(const json& v) { return v.type_name(); }

// Also takes a float with a whole value: 3 and 3.0 both give 3, while 3.5 and "3" are refused. On
// failure out is left as it was.
bool Integer(const json& v, int64_t& out) {
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Range first: converting a double beyond int64 is undefined.
        if (d >= -9.2e18 && d <= 9.2e18 && d == double(int64_t(d))) {
            out = int64_t(d);
            return true;
        }
    }
    return false;
}

// Stops at the first key outside the set and lists the permitted ones, so a misspelt option is an
// error and not silently ignored.
bool KnownKeys(Reader& r, const json& object, const std::string& pointer, const std::string& where,
               const std::set<std::string>& keys) {
    for (const auto& [key, value] : object.items())
        if (!keys.count(key)) {
            std::string list;
            for (const std::string& k : keys) list += (list.empty() ? "" : ", ") + k;
            return r.Fail(pointer + "/" + key, where + eng::JsonReader::Shown(key), "unknown key (known: " + list + ")");
        }
    return true;
}

bool ReadAction(Reader& r, const json& a, size_t i, LevelAction& out) {
    const std::string pointer = "/actions/" + std::to_string(i);
    const std::string field = "actions[" + std::to_string(i) + "]";
    if (!a.is_object()) return r.Fail(pointer, field, "expected an object, got " + Kind(a));
    if (!KnownKeys(r, a, pointer, field + ".", {"frame", "select", "tap", "call", "operation"})) return false;
    out.site = r.Site(pointer);
    out.field = field;
    // The order of the tests matters: indexing a const json object with a key it lacks is
    // undefined, so contains comes first. The error points at the value if there is one, else at
    // the whole action.
    if (!a.contains("frame") || !Integer(a["frame"], out.frame) || out.frame < 1)
        return r.Fail(a.contains("frame") ? pointer + "/frame" : pointer, field + ".frame",
                      "expected a frame number of 1 or more");
    // Counts the kinds present: an action with both "select" and "tap" gives 2, one with only a
    // frame gives 0, and both are refused.
    const int kinds = int(a.contains("select")) + int(a.contains("tap")) + int(a.contains("call"));
    if (kinds != 1) return r.Fail(pointer, field, "expected exactly one of \"select\", \"tap\" and \"call\"");
    if (a.contains("operation") && !a.contains("call"))
        return r.Fail(pointer + "/operation", field + ".operation", "belongs to a \"call\"");
    if (a.contains("select")) {
        int64_t id = 0;
        // The upper limit keeps the cast to int below from losing digits. Whether the level really
        // has such a unit is for LevelRunner to check.
        if (!Integer(a["select"], id) || id < -1 || id > 1000000)
            return r.Fail(pointer + "/select", field + ".select", "expected a unit id (-1 for none)");
        out.kind = LevelAction::Kind::Select;
        out.unitId = int(id);
    } else if (a.contains("tap")) {
        const json& p = a["tap"];
        // Each coordinate is tested as a double before it is narrowed: 1e39 is a valid double but
        // does not fit a float. The is_number test goes first because get throws on other types.
        if (!p.is_array() || p.size() != 3 || !std::all_of(p.begin(), p.end(), [](const json& c) {
                return c.is_number() && std::abs(c.get<double>()) <= double(std::numeric_limits<float>::max());
            }))
            return r.Fail(pointer + "/tap", field + ".tap", "expected a world point [x, y, z] within the float range");
        out.kind = LevelAction::Kind::Tap;
        out.point = eng::float3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    } else {
        if (!a["call"].is_string() || a["call"].get<std::string>().empty())
            return r.Fail(pointer + "/call", field + ".call", "expected the name or path of a scene object");
        if (!a.contains("operation") || !a["operation"].is_string())
            return r.Fail(a.contains("operation") ? pointer + "/operation" : pointer, field + ".operation",
                          "expected the name of an operation");
        out.kind = LevelAction::Kind::Call;
        out.object = a["call"].get<std::string>();
        out.operation = a["operation"].get<std::string>();
    }
    return true;
}

}  // namespace

bool LevelScenario::Load(const std::filesystem::path& file, LevelScenario& out, std::string& error) {
    // Starts from the defaults, so optional keys left out of the file keep them and nothing
    // remains from an earlier load. After a failure out may be partly filled.
    out = LevelScenario{};
    // Only a regular file: a FIFO would hold the runner until something writes to it.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    // A missing file passes this test on purpose and is reported by the failed open below.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = file.string() + ": cannot be read: not a regular file";
        return false;
    }
    // Binary mode keeps the bytes as they are in the file, so offsets are not shifted by line-end
    // translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    json root;
    eng::JsonReader::Error parseError;
    if (!eng::JsonReader::Parse(text, root, parseError)) {
        // Text that does not parse has no tree to index, so only its line starts are used. The
        // offset is clamped because an error at the end of the input may point past the last byte.
        const auto p = eng::JsonPositionIndex::LinesOnly(text).AtOffset(std::min(parseError.offset, text.size()));
        error = file.string() + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) +
                ": not valid JSON: " + parseError.message;
        return false;
    }

    Reader r(file.string(), text);
    auto fail = [&] {
        error = r.Error();
        return false;
    };
    auto bad = [&](const std::string& pointer, const std::string& field, const std::string& what) {
        r.Fail(pointer, field, what);
        return fail();
    };
    // Looked up in the index because the parsed object holds only one value per key, so a repeated
    // key can no longer be seen there.
    if (!r.Duplicates().empty()) {
        const auto& d = r.Duplicates().front();
        error = file.string() + ":" + std::to_string(d.position.line) + ":" + std::to_string(d.position.column) + ": " +
                eng::JsonReader::Shown(d.pointer) + ": key given twice";
        return false;
    }
    if (!root.is_object()) return bad("", "scenario", "expected an object, got " + Kind(root));
    if (!KnownKeys(r, root, "", "", {"scene", "frames", "afterResult", "expect", "actions"})) return fail();
    if (!root.contains("scene") || !root["scene"].is_string() || root["scene"].get<std::string>().empty())
        return bad(root.contains("scene") ? "/scene" : "", "scene", "expected the name of a level scene");
    out.scene = root["scene"].get<std::string>();
    // An absent key is fine and keeps the default; only a value that is present and unusable
    // fails.
    if (root.contains("frames") && (!Integer(root["frames"], out.frames) || out.frames < 0))
        return bad("/frames", "frames", "expected a frame count of 0 or more");
    if (root.contains("afterResult") && (!Integer(root["afterResult"], out.afterResult) || out.afterResult < 0))
        return bad("/afterResult", "afterResult", "expected a frame count of 0 or more");
    if (root.contains("expect")) {
        const json& e = root["expect"];
        if (!e.is_string() || (e != "Victory" && e != "Defeated" && e != "none"))
            return bad("/expect", "expect", "expected \"Victory\", \"Defeated\" or \"none\"");
        out.expect = e.get<std::string>();
    }
    if (root.contains("actions")) {
        const json& actions = root["actions"];
        if (!actions.is_array()) return bad("/actions", "actions", "expected a list, got " + Kind(actions));
        for (size_t i = 0; i < actions.size(); ++i) {
            LevelAction action;
            // The first faulty action ends the load, so at most one error is reported per run.
            if (!ReadAction(r, actions[i], i, action)) return fail();
            out.actions.push_back(std::move(action));
        }
    }
    // LevelRunner walks the list once with a single cursor and needs rising frames. The sort is
    // stable, so actions of one frame keep their file order: frames 30, 10, 10 become 10, 10, 30
    // with the two tens unswapped. Each action's site was stored earlier and still names its place
    // in the file.
    std::stable_sort(out.actions.begin(), out.actions.end(),
                     [](const LevelAction& a, const LevelAction& b) { return a.frame < b.frame; });
    return true;
}
