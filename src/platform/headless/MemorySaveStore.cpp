/*
 * Serves save values from an in-memory map and imitates failing writes with counters and a flag. A
 * write reaches the map at once, even inside a batch; the batch only decides when its failure is
 * counted.
 */
#include "platform/headless/MemorySaveStore.h"

#include "engine/engine.h"

SaveStore& SaveStores::InMemory() {
  static MemorySaveStore store;
  return store;
}

void MemorySaveStore::BeginBatch() { ++batchDepth_; }

void MemorySaveStore::CommitBatch() {
  if (batchDepth_ == 0) {
    Debug::LogError("Save store: CommitBatch without BeginBatch");
    return;
  }
  // Only the outermost commit counts: after two nested begins the first commit leaves depth 1 and
  // returns here.
  if (--batchDepth_ > 0) return;
  ++batches_;
  if (writesFail_) ++failures_;
  failing_ = writesFail_;
}

std::vector<SaveEntry> MemorySaveStore::Entries() const {
  std::vector<SaveEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(SaveEntry{key, value});
  return out;
}

std::optional<SaveValue> MemorySaveStore::Read(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemorySaveStore::Write(std::string_view key, const SaveValue& value) {
  ++writes_;
  // Inside a batch the failure is left to CommitBatch, so five batched writes count as one
  // failure. A single write that works leaves failing_ unchanged.
  if (writesFail_ && batchDepth_ == 0) {
    ++failures_;
    failing_ = true;
  }
  if (keepWriteLog_) written_.emplace_back(key);
  auto it = values_.find(key);
  if (it == values_.end()) values_.emplace(std::string(key), value);
  else it->second = value;
}
