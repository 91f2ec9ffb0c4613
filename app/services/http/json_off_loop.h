#pragma once
// Decoding and freeing large JSON documents on a worker thread: a panel's
// node list of thousands of entries takes tens of milliseconds to decode and
// as long again to free, time the window would otherwise not draw in.
// Small documents stay on the main loop, where a thread hop costs more than
// the work.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

#include "app/runtime/task.h"

namespace app {

// From this size on a text is decoded, and a document freed, off the loop.
inline constexpr std::size_t kJsonOffLoopBytes = 64 * 1024;

// The document `text` holds, or a discarded value when it is not JSON.
// Ends at once for small texts.
Task<nlohmann::json> decodeJsonOffLoop(std::string text);

// Frees `document` on a worker thread when it came from a large text of
// `textBytes` bytes; a small one is freed here and now.
void releaseJsonOffLoop(nlohmann::json document, std::size_t textBytes);

}  // namespace app
