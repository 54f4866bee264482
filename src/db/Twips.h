#pragma once

namespace quorin {

// Screens and paper alike are measured in twips: windows are placed and reports laid out in them.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPoint = 20;

} // namespace quorin
