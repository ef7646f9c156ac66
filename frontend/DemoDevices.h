// The sample devices of --demo: a replay device set built into the program.
#pragma once

namespace DiskLensApp {

// The replay file's text (JSON), and the name that stands for it in messages.
const char* DemoReplayJson();
inline constexpr const char* kDemoReplayName = "built-in demo devices";

} // namespace DiskLensApp
