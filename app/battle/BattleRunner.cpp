/*
 * Runs one battle from its options to the printed summary. The options and content are checked,
 * the scene is loaded or generated, its sides are counted, the battle starts and the observer is
 * let in; a failure up to that point returns 2 before the first frame. The loop then takes a new
 * census after each counted frame, and the last of these supplies the winner, the living units and
 * the wrecks.
 */
#include "BattleRunner.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "BattleCensus.h"
#include "BattleObserver.h"
#include "BattleSession.h"
#include "GeneratedBattle.h"
#include "RunnerStart.h"
#include "WorldStateHash.h"

namespace {

// Falls back to the plain number when the enum is not registered or has no member of that value,
// so a report line still names the side somehow.
std::string SideName(const eng::ScriptRegistry& scripts, CountryOwner side) {
    if (const eng::EnumInfo* info = scripts.Enums().Find<CountryOwner>())
        for (const auto& [name, value] : info->members)
            if (value == int32_t(side)) return name;
    return std::to_string(int32_t(side));
}

std::string Fixed(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

}  // namespace

int BattleRunner::Run(const BattleOptions& options, std::ostream& out, std::ostream& err, BattleResult* result,
                      BattleObserver* observer) {
    BattleResult local;
    BattleResult& r = result ? *result : local;
    // Cleared first, so a result object that is used again keeps nothing of its previous run and
    // an early return leaves `finished` false.
    r = BattleResult{};

    if (options.frames < 0) {
        err << "battle: --frames must be 0 or more\n";
        return 2;
    }
    RunnerStart runner(out, err);
    if (!runner.Open(options.contentDir, options.workers)) return 2;
    BattleSession& session = runner.Session();

    std::string sceneName = options.scene;
    if (options.unitsPerSide > 0) {
        GeneratedBattle generated;
        generated.unitsPerSide = options.unitsPerSide;
        generated.seed = options.seed;
        if (options.countries.size() != 2) {
            err << "battle: the generated battle takes two countries\n";
            return 2;
        }
        const eng::EnumInfo* owners = session.Scripts().Enums().Find<CountryOwner>();
        for (int i = 0; i < 2; ++i) {
            // A missing enum is handled like an unknown name: the value stays null, and the
            // message then lists no countries.
            const int32_t* value = owners ? owners->Find(options.countries[i]) : nullptr;
            if (!value) {
                err << "battle: '" << options.countries[i] << "' is no country; countries: "
                    << (owners ? owners->MemberList() : "") << "\n";
                return 2;
            }
            generated.sides[i] = CountryOwner(*value);
        }
        std::string why;
        std::unique_ptr<eng::Scene> scene = generated.Build(session.Content(), why);
        if (!scene) {
            err << "battle: cannot lay out the generated battle: " << why << "\n";
            return 2;
        }
        // The name has to be read here, because the move on the next line leaves `scene` null.
        sceneName = scene->Name();
        session.LoadScene(std::move(scene));
    } else {
        if (!runner.LoadScene(options.scene)) return 2;
    }

    BattleCensus census(session.Entities());
    BattleCount start = census.Count();
    // The sides are fixed by the opening census. One that loses its last unit later drops out of
    // the census but is still printed, with 0.
    for (const auto& [side, n] : start.living) r.sides.push_back(side);
    if (r.sides.size() < 2) {
        err << "battle: scene '" << sceneName << "' needs living units of two sides to fight; it has "
            << r.sides.size() << "\n";
        return 2;
    }
    const eng::ScriptRegistry& scripts = session.Scripts();
    auto sideList = [&](const BattleCount& c) {
        std::ostringstream s;
        for (size_t i = 0; i < r.sides.size(); ++i)
            s << (i ? ", " : "") << SideName(scripts, r.sides[i]) << " " << c.LivingOf(r.sides[i]);
        return s.str();
    };
    out << "scene: " << sceneName << "\n";
    out << "sides: " << sideList(start) << "\n";

    // A plain battle scene has no game states: the battle starts at once. Levels go through
    // LevelRunner.
    session.StartBattle();
    std::string why;
    if (observer && !observer->Begin(session, why)) {
        err << "battle: " << why << "\n";
        return 2;
    }

    const auto wallStart = std::chrono::steady_clock::now();
    // Begins as the opening census so that a frame limit of 0, which skips the loop without an
    // observer, still has counts to report.
    BattleCount now = start;
    // 1 / (1/60) + 0.5 gives about 60.5, cut to 60. Without the half, a quotient a hair under 60
    // would be cut to 59 and the report lines would no longer fall on whole seconds.
    const int64_t framesPerSecond = int64_t(1.0 / BattleSession::FrameSeconds + 0.5);
    // Once the battle is over (or at the frame limit) frames go on only while an observer wants
    // them (an open window); the summary counts the battle's own frames.
    bool over = r.frames >= options.frames;
    while (!over || (observer && observer->KeepsRunning(session))) {
        session.Frame();
        if (!over) {
            ++r.frames;
            now = census.Count();
            // At 60 frames per second, frame 120 prints t=2s and the next line waits for frame
            // 180.
            if (!options.quiet && r.frames % framesPerSecond == 0) {
                out << "t=" << r.frames / framesPerSecond << "s";
                for (CountryOwner side : r.sides) out << "  " << SideName(scripts, side) << " " << now.LivingOf(side);
                out << "  shells " << now.shells << "\n";
            }
            // With three sides the battle goes on after the first one falls, since two standing is
            // not below two.
            over = now.SidesStanding() < 2 || r.frames >= options.frames;
        }
        // Asked on the frames past the battle's end as well, so a window that stays open can still
        // be closed.
        if (observer && !observer->AfterFrame(session)) break;
    }
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    if (now.SidesStanding() == 1) {
        for (CountryOwner side : r.sides)
            if (now.LivingOf(side) > 0) r.winner = SideName(scripts, side);
    } else {
        // Two or more sides still standing means that the frame limit or the observer ended the
        // run before the battle was decided.
        r.winner = now.SidesStanding() == 0 ? "draw" : "none";
    }
    r.wrecks = now.wrecks;
    r.stateHash = WorldStateHash::Of(session.Entities());
    // Set before the observer's End, so a run that fails there returns 2 with a complete result.
    r.finished = true;

    out << "winner: " << r.winner << "\n";
    out << "living: " << sideList(now) << "\n";
    out << "wrecks: " << r.wrecks << "\n";
    out << "frames: " << r.frames << "\n";
    out << "simulated seconds: " << Fixed(double(r.frames) * BattleSession::FrameSeconds, 2) << "\n";
    out << "wall seconds: " << Fixed(wallSeconds, 3) << "\n";
    out << "frames per second: " << Fixed(wallSeconds > 0 ? double(r.frames) / wallSeconds : 0.0, 0) << "\n";
    out << "state hash: " << WorldStateHash::ToHex(r.stateHash) << "\n";
    if (observer && !observer->End(session, out, why)) {
        err << "battle: " << why << "\n";
        return 2;
    }
    return 0;
}
