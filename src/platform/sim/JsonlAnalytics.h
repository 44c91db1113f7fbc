#pragma once
// Analytics into a file: each event is appended as one JSON line,
//   {"event":"CloseNetwork","params":{"CloseNetwork":"NoNetwork","time":60.0},"utc":"2026-12-23T15:04:05Z"}
// with its parameters in the order sent and the wall-clock time it was written. The file holds only
// what the game sends. A write that fails is logged once per run; the game goes on either way.

#include <string>

#include "engine/analytics.h"

class JsonlAnalytics : public AnalyticsService {
 public:
  explicit JsonlAnalytics(std::string path) : path_(std::move(path)) {}
  void Send(std::string_view event, const std::vector<AnalyticsParam>& params) override;

  const std::string& path() const { return path_; }
  /// The line that Send appends for this event, without its newline; `utc` is the time field.
  static std::string Line(std::string_view event, const std::vector<AnalyticsParam>& params, const std::string& utc);

 private:
  std::string path_;
  bool failureLogged_ = false;
};
