/*
 * Passes writes and batches to the wrapped store, then recounts failures to include the copies the
 * browser refused.
 */
#include "platform/web/WebSaveStore.h"

#include "platform/web/WebPage.h"

void WebSaveStore::BeginBatch() {
  ++batchDepth_;
  inner_.BeginBatch();
}

void WebSaveStore::CommitBatch() {
  if (batchDepth_ > 0) --batchDepth_;
  inner_.CommitBatch();
  CountFailures();
}

// Behind a read-only store the browser's refusals are ignored.
bool WebSaveStore::Failing() const { return inner_.Failing() || (!inner_.ReadOnly() && WebPage::SaveWritesFailing()); }

void WebSaveStore::Write(std::string_view key, const SaveValue& value) {
  inner_.Write(key, value);
  CountFailures();
}

// Assigned rather than added, so recounting never counts a failure twice.
void WebSaveStore::CountFailures() { failures_ = inner_.failures() + WebPage::SaveWriteFailures(); }
