#pragma once
// The save store as a page keeps it: the game's own store writes its file into the module's memory,
// and the page copies the save folder to the browser's storage after it. Saves can then fail after
// the store took them, when the browser refuses the copy (quota, a storage error): while it does, this
// store is Failing, so that the game shows its notice as for a disk that filled, and the next save-all
// copies everything again. Everything else is the wrapped store's.
//
//   WebSaveStore store(SaveStores::Current());
//   SaveStores::SetCurrent(&store);

#include "engine/savestore.h"

class WebSaveStore final : public SaveStore {
 public:
  /// `inner` must outlive this store.
  explicit WebSaveStore(SaveStore& inner) : inner_(inner) {}

  void BeginBatch() override;
  void CommitBatch() override;
  bool ReadOnly() const override { return inner_.ReadOnly(); }
  bool Failing() const override;
  std::vector<SaveEntry> Entries() const override { return inner_.Entries(); }
  std::optional<SaveValue> Read(std::string_view key) const override { return inner_.Read(key); }
  void Write(std::string_view key, const SaveValue& value) override;

 private:
  /// The failures counted are the wrapped store's and the browser's refused copies.
  void CountFailures();
  SaveStore& inner_;
};
