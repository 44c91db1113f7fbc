/*
 * Runs one child process per player and seed, then merges their files into one report. The
 * arguments are checked first, then a job list fixes the paths of each run, and a loop keeps up to
 * `parallel` children going until the list is used up. Children share nothing but the folder: each
 * writes its own curves, milestones, save and log under `runs`. Merging starts only when all have
 * succeeded, and follows the job list, so the order in which they finish does not show in the
 * report.
 */
#include "app/BalanceCommand.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "app/BalanceTrace.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Limits a single range as well as the whole list.
constexpr size_t kMaxSeeds = 1000;

// An empty part between two separators is kept, but a trailing separator adds none: "a,,b," gives
// "a", "" and "b". Empty text gives no parts.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

bool ParseU64(const std::string& s, uint64_t& v) {
  // Digits only, so signs and spaces fail. Nineteen digits always fit 64 bits unsigned, so
  // `stoull` cannot throw for range.
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  v = std::stoull(s);
  return true;
}

int Cores() {
  cpu_set_t set;
  // Counts the cores this process is allowed to use, which can be fewer than the machine has.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

struct Job {
  std::string player;
  uint64_t seed;
  fs::path curves, milestones, saveDir, log;
};

pid_t Start(const BalanceCommand& c, const Job& j) {
  std::vector<std::string> args = {c.executable, "balance-run",           "--seed",       std::to_string(j.seed),
                                   "--hours",    std::to_string(c.hours), "--player",     j.player,
                                   "--curves",   j.curves.string(),       "--milestones", j.milestones.string(),
                                   "--save-dir", j.saveDir.string(),      "--network",    "online"};
  if (!c.tables.empty()) {
    args.push_back("--tables");
    args.push_back(c.tables);
  }
  std::vector<char*> argv;
  // `argv` points into the strings of `args`, so `args` must not change from here until the spawn.
  // The list has to end with a null pointer.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The order matters: descriptor 1 is opened on the log first, then copied to 2, so that output
  // and errors land in the same log.
  posix_spawn_file_actions_addopen(&fa, 1, j.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  // `posix_spawn` returns an error number and not -1, hence the comparison with 0. The path is
  // used as given, without a search through PATH.
  if (posix_spawn(&pid, c.executable.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Takes a copy because it sorts. `v` must not be empty; {1, 2, 4, 10} gives 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

/// milestones.csv: for each player, kind and level, the hours each seed took (empty where it was not
/// reached), and the median, minimum and maximum over the seeds that reached it.
void WriteMilestones(const std::vector<Job>& jobs, const std::vector<uint64_t>& seeds, const fs::path& file) {
  // (player, kind, level) -> seed -> seconds
  std::map<std::tuple<std::string, std::string, long long>, std::map<uint64_t, double>> reached;
  for (const Job& j : jobs) {
    std::ifstream in(j.milestones);
    std::string line;
    // Skips the run's own header line.
    std::getline(in, line);
    while (std::getline(in, line)) {
      const auto f = Split(line, ',');
      if (f.size() != 5) continue;
      // The fields are player, seed, kind, level and seconds. The level is stored as a number so
      // that level 10 sorts after 9, and the seed comes from the job.
      reached[{f[0], f[2], std::stoll(f[3])}][j.seed] = std::stod(f[4]);
    }
  }
  std::ofstream out(file);
  out << "player,kind,level";
  for (uint64_t s : seeds) out << ",seed_" << s << "_hours";
  out << ",median_hours,min_hours,max_hours,seeds_reached\n";
  for (const auto& [key, bySeed] : reached) {
    out << std::get<0>(key) << "," << std::get<1>(key) << "," << std::get<2>(key);
    std::vector<double> hours;
    for (uint64_t s : seeds) {
      out << ",";
      auto it = bySeed.find(s);
      // The comma is already written, so an unreached level leaves an empty cell and later seeds
      // stay in their columns.
      if (it == bySeed.end()) continue;
      // 5400 seconds become 1.5000 hours. Each key was made by at least one run, so `hours` is
      // never empty below.
      hours.push_back(it->second / 3600.0);
      char v[32];
      std::snprintf(v, sizeof v, "%.4f", hours.back());
      out << v;
    }
    char stats[96];
    std::snprintf(stats, sizeof stats, ",%.4f,%.4f,%.4f,%zu\n", Median(hours),
                  *std::min_element(hours.begin(), hours.end()), *std::max_element(hours.begin(), hours.end()),
                  hours.size());
    out << stats;
  }
}

}  // namespace

// Clears `out` first and may leave it partly filled on failure. "2-4,9" gives 2, 3, 4, 9.
bool ParseSeedList(const std::string& text, std::vector<uint64_t>& out) {
  out.clear();
  for (const std::string& part : Split(text, ',')) {
    const size_t dash = part.find('-');
    uint64_t a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!ParseU64(part, a)) return false;
      b = a;
    } else if (!ParseU64(part.substr(0, dash), a) || !ParseU64(part.substr(dash + 1), b) || b < a) {
      return false;
    }
    // Checked before the loop, so a huge range is refused without being walked; 1-1000 passes,
    // 1-1001 does not.
    if (b - a >= kMaxSeeds) return false;
    for (uint64_t s = a; s <= b; ++s) {
      // Overlaps are dropped: "1-3,2" gives 1, 2, 3. Two runs of one seed would share their files.
      if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
      if (out.size() > kMaxSeeds) return false;
    }
  }
  return !out.empty();
}

int RunBalanceCommand(const BalanceCommand& c, std::ostream& out, std::ostream& err) {
  std::vector<uint64_t> seeds;
  if (!ParseSeedList(c.seeds, seeds)) {
    err << "mergelanes: --seeds wants a list such as 1-6 or 1,3,5\n";
    return 2;
  }
  std::vector<std::string> players = Split(c.players, ',');
  for (const std::string& p : players) {
    Bot::Profile profile;
    if (!BotProfileOf(p, profile)) {
      err << "mergelanes: --players: unknown player " << p << " (known: steady, ads, noads, idle)\n";
      return 2;
    }
  }
  // Written as a negated condition so that NaN is refused too.
  if (!(c.hours > 0.0 && c.hours <= 1000.0)) {
    err << "mergelanes: --hours wants a number above 0 and at most 1000\n";
    return 2;
  }
  const fs::path dir(c.out);
  const fs::path runs = dir / "runs";
  std::error_code ec;
  fs::create_directories(runs, ec);
  if (ec) {
    err << "mergelanes: cannot make the folder " << runs.string() << "\n";
    return 1;
  }
  std::vector<Job> jobs;
  for (const std::string& p : players)
    for (uint64_t s : seeds) {
      const std::string stem = p + "-" + std::to_string(s);
      jobs.push_back({p, s, runs / (stem + "-curves.csv"), runs / (stem + "-milestones.csv"), runs / (stem + "-save"),
                      runs / (stem + ".log")});
      // A save left from an earlier report would let the bot continue that game and not start
      // afresh.
      fs::remove_all(jobs.back().saveDir, ec);
    }
  const int parallel = c.jobs > 0 ? c.jobs : Cores();
  const auto started = std::chrono::steady_clock::now();
  std::map<pid_t, size_t> running;
  size_t next = 0;
  int failures = 0;
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && static_cast<int>(running.size()) < parallel) {
      const pid_t pid = Start(c, jobs[next]);
      if (pid < 0) {
        err << "mergelanes: cannot start the run of seed " << jobs[next].seed << "\n";
        // A run that could not start takes no slot; the loop goes on with the next, and the
        // failure decides the result at the end.
        ++failures;
      } else {
        running[pid] = next;
      }
      ++next;
    }
    int status = 0;
    // Blocks until any child ends, which frees a slot for the next job.
    const pid_t done = waitpid(-1, &status, 0);
    if (done < 0) break;
    auto it = running.find(done);
    if (it == running.end()) continue;
    const Job& j = jobs[it->second];
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      err << "mergelanes: the run of player " << j.player << ", seed " << j.seed << " failed (see " << j.log.string()
          << ")\n";
      ++failures;
    }
    running.erase(it);
  }
  // Leaves early, so the logs and saves of the runs stay in the folder.
  if (failures) return 1;
  {
    std::ofstream curves(dir / "curves.csv");
    curves << BalanceCurveColumns() << "\n";
    for (const Job& j : jobs) {
      std::ifstream in(j.curves);
      std::string line;
      // Drops each run's header; the one written above serves for all.
      std::getline(in, line);
      while (std::getline(in, line)) curves << line << "\n";
    }
    if (!curves.flush()) {
      err << "mergelanes: cannot write " << (dir / "curves.csv").string() << "\n";
      return 1;
    }
  }
  WriteMilestones(jobs, seeds, dir / "milestones.csv");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  out << "balance: " << jobs.size() << " runs of " << c.hours << " h on " << parallel << " processes in " << seconds
      << " s\n";
  for (const Job& j : jobs) fs::remove_all(j.saveDir, ec);
  return 0;
}
