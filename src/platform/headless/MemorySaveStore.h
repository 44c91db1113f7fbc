#pragma once
// A save store that lives only in memory: tests, and the fallback when no save file can be opened.
// It counts the writes it receives so tests can tell "wrote the same value again" from "wrote nothing",
// and on request keeps the keys written in order (a log that grows with every write, so only for tests).

#include <cstddef>
#include <map>
#include <string>

#include "engine/savestore.h"

class MemorySaveStore : public SaveStore {
 public:
  MemorySaveStore() = default;
  /// With keepWriteLog, writtenKeys() lists every key written.
  explicit MemorySaveStore(bool keepWriteLog) : keepWriteLog_(keepWriteLog) {}

  void BeginBatch() override;
  void CommitBatch() override;
  std::vector<SaveEntry> Entries() const override;
  std::optional<SaveValue> Read(std::string_view key) const override;
  void Write(std::string_view key, const SaveValue& value) override;

  bool ReadOnly() const override { return readOnly_; }
  /// Marks the store as one that stands in for a save folder that cannot be written.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  /// Stands in for a device whose writes fail (a full disk): while set, every save outside a batch and
  /// every batch counts as a failure (the values are still kept, as the file store keeps them in
  /// memory), and Failing() holds until a batch commits with the writes working again.
  void SetWritesFail(bool fail) { writesFail_ = fail; }
  bool Failing() const override { return failing_; }

  /// Removes every key (does not count as a write).
  void Clear() { values_.clear(); }
  /// Single saves plus batched saves received up to now.
  size_t writeCount() const { return writes_; }
  /// Outermost batches committed up to now.
  size_t batchCount() const { return batches_; }
  /// Every key written up to now, in the order of the writes (empty unless the log is kept).
  const std::vector<std::string>& writtenKeys() const { return written_; }

 private:
  std::map<std::string, SaveValue, std::less<>> values_;
  std::vector<std::string> written_;
  size_t writes_ = 0;
  size_t batches_ = 0;
  bool readOnly_ = false;
  bool keepWriteLog_ = false;
  bool writesFail_ = false;
  bool failing_ = false;
};
