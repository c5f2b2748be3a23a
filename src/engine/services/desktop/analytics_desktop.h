// Analytics of the desktop game: each event appended as one JSON line to analytics.jsonl in the save folder.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/analytics.h"

namespace engine {

/// Lines look like
/// {"time":"2024-05-01T10:00:00","event":"progression","status":"start","progression":"game"}.
class DesktopAnalyticsService : public platform::AnalyticsService {
  public:
    /// Name of the events file in the save folder.
    static constexpr std::string_view FileName = "analytics.jsonl";

    /// Appends to FileName inside `folder`.
    explicit DesktopAnalyticsService(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    void initialize() override;
    void addProgressionEvent(platform::ProgressionStatus status, std::string_view progression) override;

    /// Path of the events file.
    std::filesystem::path file() const { return m_folder / FileName; }

  private:
    void append(nlohmann::json line);

    std::filesystem::path m_folder;
    bool m_warned = false;
};

}  // namespace engine
