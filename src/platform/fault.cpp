#include "platform/fault.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace plat::fault {
namespace {

struct Entry {
  int skip = 0;
  int count = 0;  // < 0: forever
  int fired = 0;
  bool hasValue = false;
  std::int64_t value = 0;
};

std::atomic<bool> s_anyArmed{false};
std::mutex s_mutex;
std::map<std::string, Entry, std::less<>>& Table() {
  static std::map<std::string, Entry, std::less<>> table;
  return table;
}

}  // namespace

void Arm(std::string_view name, int count, int skip) {
  std::lock_guard lock(s_mutex);
  Entry& e = Table()[std::string(name)];
  e.skip = skip;
  e.count = count;
  e.fired = 0;
  s_anyArmed.store(true, std::memory_order_relaxed);
}

void ArmValue(std::string_view name, std::int64_t value) {
  std::lock_guard lock(s_mutex);
  Entry& e = Table()[std::string(name)];
  e.hasValue = true;
  e.value = value;
  s_anyArmed.store(true, std::memory_order_relaxed);
}

void Disarm(std::string_view name) {
  std::lock_guard lock(s_mutex);
  auto it = Table().find(name);
  if (it != Table().end()) Table().erase(it);
  if (Table().empty()) s_anyArmed.store(false, std::memory_order_relaxed);
}

void Reset() {
  std::lock_guard lock(s_mutex);
  Table().clear();
  s_anyArmed.store(false, std::memory_order_relaxed);
}

bool Hit(std::string_view name) {
  if (!s_anyArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard lock(s_mutex);
  auto it = Table().find(name);
  if (it == Table().end()) return false;
  Entry& e = it->second;
  if (e.skip > 0) {
    --e.skip;
    return false;
  }
  if (e.count == 0) return false;
  if (e.count > 0) --e.count;
  ++e.fired;
  return true;
}

bool Value(std::string_view name, std::int64_t* out) {
  if (!s_anyArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard lock(s_mutex);
  auto it = Table().find(name);
  if (it == Table().end() || !it->second.hasValue) return false;
  if (out) *out = it->second.value;
  return true;
}

int FiredCount(std::string_view name) {
  std::lock_guard lock(s_mutex);
  auto it = Table().find(name);
  return it == Table().end() ? 0 : it->second.fired;
}

}  // namespace plat::fault
