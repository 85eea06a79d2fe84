#pragma once

namespace tovalo::ini {

// The engine is built into the Doriradu (scrambles config.tvl and mobiles.tvl, reads ";"
// lines as ordinary lines) and into Install (skips ";" lines, never scrambles).
enum class IniTabMode { Doriradu, Install };

}  // namespace tovalo::ini
