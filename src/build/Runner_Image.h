#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace build {

// The runner's program image as the environment ships it: the stripped runner ELF, zero bytes
// up to the resource area, and the resource area in the last kResourceAreaSize bytes. The
// resource area plays the part of an executable's resources: a header, a directory and the
// blocks, holding the version block and the main icon the writer patches and the runner shows.
//
//   header     magic "VZRS", version, used length (header, directory and blocks), ELF length
//   directory  count, then per resource: type, number (-1 for a named one), name (16 UTF-16
//              units, zero-padded), language, offset (from the area's start), size
//   blocks     the resources' bytes, each starting on a four-byte boundary
//
// All integers are 32-bit little-endian.
inline constexpr std::int32_t kResourceAreaSize = 256 * 1024;
inline constexpr std::uint32_t kResourceAreaMagic = 0x53525A56;  // "VZRS"
inline constexpr std::uint32_t kResourceAreaVersion = 1;
inline constexpr int kResourceNameUnits = 16;

// The resource types and language of the executable-resource convention the writer follows.
inline constexpr std::uint32_t kResourceIcon = 3;
inline constexpr std::uint32_t kResourceGroupIcon = 14;
inline constexpr std::uint32_t kResourceVersion = 16;
inline constexpr std::uint32_t kLanguageUsEnglish = 1033;
inline constexpr char kMainIconName[] = "MAINICON";

// Sizes of one runner build. The release runner keeps the classic figures; builds with
// sanitizers have a far larger ELF and take a larger image from CMake.
struct RRunnerLayout {
  std::int32_t imageSize = 3584000;
  std::int32_t dataFloor = 3800000;
  std::int32_t AreaStart() const { return imageSize - kResourceAreaSize; }
};
// The layout this build's runner was packed with.
RRunnerLayout BuiltRunnerLayout();

struct RResource {
  std::uint32_t type = 0;
  std::int32_t number = -1;  // -1 when the resource is named
  QString name;
  std::uint32_t language = kLanguageUsEnglish;
  QByteArray data;
};

class CResourceArea {
 public:
  std::uint32_t elfLength = 0;
  std::vector<RResource> resources;

  // The area that starts at `start` of `image`. Nothing when the header or a directory entry
  // does not hold together: a wrong magic or version, counts or blocks outside the image.
  static std::optional<CResourceArea> Read(const std::uint8_t* image, std::size_t size,
                                           std::size_t start);
  // Header, directory and blocks; at least kResourceAreaSize bytes (zero-padded).
  QByteArray Bytes() const;

  const RResource* Find(std::uint32_t type, std::int32_t number) const;
  const RResource* Find(std::uint32_t type, const QString& name) const;
};

// An icon file's directory entry and the image it points at.
struct RIconImage {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t colorCount = 0;
  std::uint8_t reserved = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  QByteArray image;
};

struct RIconFile {
  std::uint16_t reserved = 0;
  std::uint16_t type = 1;
  std::vector<RIconImage> images;
};

// An icon file the writer may use: at least 6 bytes, reserved 0, type 1, at least one entry,
// the directory inside the data, and every image's offset + size inside the data without
// overflow. Nothing otherwise.
std::optional<RIconFile> ParseIconFile(const QByteArray& ico);
// The icon file of `images` (directory then images in order).
QByteArray IconFileBytes(const RIconFile& icon);

// Replaces the group MAINICON and every icon it lists by `icon`: icons numbered 1..c in
// language 1033 and a new group MAINICON in language 1033 keeping the old group header's
// reserved and type words. `area` is changed only when every step can be done; false otherwise
// (no MAINICON group, or one whose entries cannot be read).
bool ReplaceMainIcon(CResourceArea& area, const RIconFile& icon);
// The main icon's images as separate icon files, one per image; empty without a usable group.
std::vector<QByteArray> MainIconFiles(const CResourceArea& area);

// The 31-character placeholder of a version text: "XXXXXXXXXX" + field ("COMPANY", "DESCRIP",
// "COPYRIG", "PRODUCT") + "X"s; its value's room is 64 UTF-16 units.
QString VersionPlaceholder(const char* field);
// The version block with the placeholder version 99.99.99.99 in its fixed part and the
// placeholder texts in its string table, in the standard binary layout.
QByteArray PlaceholderVersionBlock();
// The value of `key` ("ProductName") in a version block's string table, up to its terminating
// zero; empty when there is none.
QString VersionString(const QByteArray& block, const QString& key);

// The runner image: `elf`, zeros to the area, the area holding the version block and `icon` as
// MAINICON. Nothing when the ELF reaches into the area or the icon cannot be used; `error`
// then says why.
std::optional<QByteArray> BuildRunnerImage(const QByteArray& elf, const QByteArray& icon,
                                           const RRunnerLayout& layout, QString& error);

// The game data's markers and header, which writer and runner share.
// The key of the filler count: 0x65 followed by the character code of "W".
inline constexpr std::uint32_t kCountKey = 0x6557;
inline constexpr std::uint32_t kMarkerA = 0xF7000000;
inline constexpr std::uint32_t kMarkerB = 0x00140067;
// The flags word of the protected game data block.
inline constexpr std::int32_t kGameDataFlags = 1;
// Markers A and B of a filler count n (13..779): its low byte goes into A, its second into B.
struct RMarkers {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};
constexpr RMarkers MarkersOf(std::uint32_t n) {
  return {kMarkerA | (n & 0x00FF00FFu), kMarkerB | (n & 0xFF00FF00u)};
}
// The name that stands before the runner's data block.
inline constexpr char kDllName[] = "D3DX8.dll";
// Junk integers before and after the game data: 2000 + Random(2000) of them, each below this.
inline constexpr std::int32_t kJunkBase = 2000;
inline constexpr std::int32_t kJunkLimit = 268435455;

// Writes "rundata" (the runner image of `elf` in one compressed block) and "dxdata" (the block
// of DxDataBlock). The packed data's checksum, or nothing when the image cannot be made or a
// file cannot be written; `error` then says why.
std::optional<std::int32_t> PackRunnerFiles(const QByteArray& elf, const QByteArray& icon,
                                            const RRunnerLayout& layout, const QString& rundata,
                                            const QString& dxdata, QString& error);

// The data block the runner checks its own ELF against: magic "VZDX", the block's length, then
// the SHA-256 of the ELF.
inline constexpr std::uint32_t kDxDataMagic = 0x58445A56;  // "VZDX"
inline constexpr std::int32_t kDxDataSize = 4 + 4 + 32;
QByteArray DxDataBlock(const QByteArray& elf);

}  // namespace build
