/*
 * Builds, reads and rewrites the runner image: the runner's ELF bytes padded up to the layout's
 * area start, then a resource area holding a header, an entry directory and resource data on
 * four-byte boundaries. BuildRunnerImage seeds the area with a placeholder version block and an
 * empty main icon group. It then lets ReplaceMainIcon swap in the parsed icon file before
 * CResourceArea::Bytes serializes the area. Read, Find, MainIconFiles and VersionString take the
 * same format apart again. PackRunnerFiles writes the image as a stream into rundata and a digest
 * block of the ELF into dxdata, and returns the packed stream's checksum.
 */
#include "build/Runner_Image.h"

#include "model/Support_Stream.h"
#include "platform/Support_TextFile.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace build {

namespace {

// Resource area header: magic, version, bytes used and the ELF length, four bytes each; the
// resource count follows at offset 16 and the directory at 20.
constexpr std::size_t kHeaderSize = 16;
// Directory entry: type, number, a fixed UTF-16 name of kResourceNameUnits units, language, then
// the data's offset from the area's start and its length.
constexpr std::size_t kEntrySize = 4 + 4 + 2 * kResourceNameUnits + 4 + 4 + 4;
// Header of an icon file or icon group: reserved, type and image count, two bytes each.
constexpr std::size_t kGroupHeaderSize = 6;
// Icon group entry: the twelve bytes PutIconEntry writes, plus a two-byte icon number at offset
// 12.
constexpr std::size_t kGroupEntrySize = 14;
// Icon file directory entry: the same twelve bytes, plus a four-byte offset into the file.
constexpr std::size_t kIconEntrySize = 16;
// Each half of the placeholder version words; (99 << 16) | 99 makes every fixed version part read
// 99, matching the text 99.99.99.99.
constexpr std::uint16_t kPlaceholderPart = 99;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
// UTF-16 room of each placeholder string value before its terminator; the 31-character marker is
// zero-filled up to it.
constexpr int kPlaceholderUnits = 64;
constexpr int kVersionTextUnits = 11;

std::uint32_t U32(const std::uint8_t* p) {
  return qFromLittleEndian<std::uint32_t>(p);
}
std::uint16_t U16(const std::uint8_t* p) {
  return qFromLittleEndian<std::uint16_t>(p);
}
const std::uint8_t* Bytes(const QByteArray& data) {
  return reinterpret_cast<const std::uint8_t*>(data.constData());
}

void Put32(QByteArray& out, std::uint32_t value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}
void Put16(QByteArray& out, std::uint16_t value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}
// Overwrites in place; the caller must already have room at `at`.
void Set16(QByteArray& out, qsizetype at, std::uint16_t value) {
  qToLittleEndian(value, out.data() + at);
}
void Set32(QByteArray& out, qsizetype at, std::uint32_t value) {
  qToLittleEndian(value, out.data() + at);
}
// Alignment is counted from the start of `out`, so nodes and resource data are aligned relative to
// the block or area being built.
void PadTo4(QByteArray& out) {
  while (out.size() % 4 != 0) {
    out.append('\0');
  }
}
// Writes exactly `units` units: longer text is cut and shorter text is zero-filled, so passing
// size + 1 yields a terminator.
void PutUtf16(QByteArray& out, const QString& text, int units) {
  for (int i = 0; i < units; ++i) {
    Put16(out, i < text.size() ? text[i].unicode() : 0);
  }
}

// What an icon file's directory and an icon group share of an entry: sizes, colours, planes,
// bits and the image's byte count. The file adds the offset, the group the icon's number.
void PutIconEntry(QByteArray& out, const RIconImage& image) {
  out.append(static_cast<char>(image.width));
  out.append(static_cast<char>(image.height));
  out.append(static_cast<char>(image.colorCount));
  out.append(static_cast<char>(image.reserved));
  Put16(out, image.planes);
  Put16(out, image.bitCount);
  Put32(out, static_cast<std::uint32_t>(image.image.size()));
}

// One node of a version block: its length, value length and type, the key, then the value and
// the children, each on a four-byte boundary.
struct VersionNode {
  QString key;
  std::uint16_t type = 1;
  QByteArray value;
  std::uint16_t valueLength = 0;
  std::vector<VersionNode> children;
};

// Each node starts on a boundary. Its length is written last, once the value and all children are
// in, so it covers the children but not padding added after the node.
void AppendNode(QByteArray& out, const VersionNode& node) {
  PadTo4(out);
  const qsizetype start = out.size();
  Put16(out, 0);
  Put16(out, node.valueLength);
  Put16(out, node.type);
  PutUtf16(out, node.key, static_cast<int>(node.key.size()) + 1);
  PadTo4(out);
  out.append(node.value);
  for (const VersionNode& child : node.children) {
    AppendNode(out, child);
  }
  Set16(out, start, static_cast<std::uint16_t>(out.size() - start));
}

// A string node's value length counts UTF-16 units including the terminator, and the value is
// zero-filled to that room; units 64 gives 65 units, 130 bytes.
VersionNode TextNode(const QString& key, const QString& text, int units) {
  VersionNode node{key, 1, {}, static_cast<std::uint16_t>(units + 1), {}};
  PutUtf16(node.value, text, units + 1);
  return node;
}

}  // namespace

// Ten X, the field name, then X up to 31 characters; "COMPANY" (7 characters) gets 31 - 10 - 7 =
// 14 trailing X.
QString VersionPlaceholder(const char* field) {
  return QStringLiteral("XXXXXXXXXX") + QLatin1String(field) +
         QString(31 - 10 - static_cast<int>(qstrlen(field)), QLatin1Char('X'));
}

// Figures fixed at build time by the two macros.
RRunnerLayout BuiltRunnerLayout() {
  return {VORZEL_RUNNER_IMAGE_SIZE, VORZEL_RUNNER_DATA_FLOOR};
}

// Rejects rather than clamps: any header, count, offset or length reaching past the area's `used`
// bytes yields nothing, so every returned resource lies inside the image.
std::optional<CResourceArea> CResourceArea::Read(const std::uint8_t* image, std::size_t size,
                                                 std::size_t start) {
  // Start is checked first so that size - start cannot wrap.
  if (start > size || size - start < kHeaderSize) {
    return std::nullopt;
  }
  const std::uint8_t* area = image + start;
  const std::size_t room = size - start;
  const std::uint32_t used = U32(area + 8);
  if (U32(area) != kResourceAreaMagic || U32(area + 4) != kResourceAreaVersion || used > room ||
      used < kHeaderSize + 4) {
    return std::nullopt;
  }
  CResourceArea result;
  result.elfLength = U32(area + 12);
  const std::uint32_t count = U32(area + kHeaderSize);
  // Dividing keeps count * kEntrySize from overflowing while still requiring the whole directory
  // to fit inside `used`.
  if (count > (used - kHeaderSize - 4) / kEntrySize) {
    return std::nullopt;
  }
  const std::uint8_t* entry = area + kHeaderSize + 4;
  for (std::uint32_t i = 0; i < count; ++i, entry += kEntrySize) {
    RResource resource;
    resource.type = U32(entry);
    resource.number = static_cast<std::int32_t>(U32(entry + 4));
    for (int unit = 0; unit < kResourceNameUnits; ++unit) {
      const char16_t c = U16(entry + 8 + 2 * unit);
      // Names stop at the first zero or after kResourceNameUnits units, since Bytes writes no
      // terminator for a full-length name.
      if (c == 0) {
        break;
      }
      resource.name += QChar(c);
    }
    const std::size_t tail = 8 + 2 * kResourceNameUnits;
    resource.language = U32(entry + tail);
    const std::uint32_t offset = U32(entry + tail + 4);
    const std::uint32_t length = U32(entry + tail + 8);
    // Offsets count from the area's start; in this form the check cannot overflow.
    if (offset > used || length > used - offset) {
      return std::nullopt;
    }
    resource.data =
        QByteArray(reinterpret_cast<const char*>(area + offset), static_cast<qsizetype>(length));
    result.resources.push_back(std::move(resource));
  }
  return result;
}

// Writes the header and a zeroed directory, then each resource's data on a four-byte boundary,
// filling in its directory entry once the offset is known. The used field is set last to the
// unpadded size. Output is zero-filled up to kResourceAreaSize; larger output is returned as it
// is, for the caller to reject.
QByteArray CResourceArea::Bytes() const {
  QByteArray out;
  Put32(out, kResourceAreaMagic);
  Put32(out, kResourceAreaVersion);
  Put32(out, 0);
  Put32(out, elfLength);
  Put32(out, static_cast<std::uint32_t>(resources.size()));
  const qsizetype directory = out.size();
  out.append(static_cast<qsizetype>(resources.size() * kEntrySize), '\0');
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const RResource& resource = resources[i];
    PadTo4(out);
    QByteArray entry;
    Put32(entry, resource.type);
    Put32(entry, static_cast<std::uint32_t>(resource.number));
    // Longer names are cut to kResourceNameUnits.
    PutUtf16(entry, resource.name.left(kResourceNameUnits), kResourceNameUnits);
    Put32(entry, resource.language);
    Put32(entry, static_cast<std::uint32_t>(out.size()));
    Put32(entry, static_cast<std::uint32_t>(resource.data.size()));
    out.replace(directory + static_cast<qsizetype>(i * kEntrySize), entry.size(), entry);
    out.append(resource.data);
  }
  Set32(out, 8, static_cast<std::uint32_t>(out.size()));
  if (out.size() < kResourceAreaSize) {
    out.append(kResourceAreaSize - out.size(), '\0');
  }
  return out;
}

// Numbered lookup: named resources carry negative numbers, so a negative `number` never matches.
const RResource* CResourceArea::Find(std::uint32_t type, std::int32_t number) const {
  const auto it = std::ranges::find_if(resources, [&](const RResource& r) {
    return r.type == type && r.number == number && number >= 0;
  });
  return it == resources.end() ? nullptr : &*it;
}

// Named lookup, case-insensitive, among resources with negative numbers only.
const RResource* CResourceArea::Find(std::uint32_t type, const QString& name) const {
  const auto it = std::ranges::find_if(resources, [&](const RResource& r) {
    return r.type == type && r.number < 0 && r.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  return it == resources.end() ? nullptr : &*it;
}

// Accepts only reserved 0, type 1 and at least one image whose bytes lie inside the file; each
// image's bytes are copied out by its offset.
std::optional<RIconFile> ParseIconFile(const QByteArray& ico) {
  const std::uint8_t* data = Bytes(ico);
  const std::size_t size = static_cast<std::size_t>(ico.size());
  if (size < kGroupHeaderSize) {
    return std::nullopt;
  }
  RIconFile icon;
  icon.reserved = U16(data);
  icon.type = U16(data + 2);
  const std::size_t count = U16(data + 4);
  if (icon.reserved != 0 || icon.type != 1 || count < 1 ||
      size < kGroupHeaderSize + kIconEntrySize * count) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + kGroupHeaderSize + kIconEntrySize * i;
    // Widened to 64 bits so that offset + bytes cannot wrap past the size check.
    const std::uint64_t bytes = U32(entry + 8);
    const std::uint64_t offset = U32(entry + 12);
    if (offset + bytes > size) {
      return std::nullopt;
    }
    icon.images.push_back({entry[0], entry[1], entry[2], entry[3], U16(entry + 4), U16(entry + 6),
                           ico.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(bytes))});
  }
  return icon;
}

// Image data follows the directory in image order; with two images of 100 and 200 bytes, the
// offsets are 6 + 32 = 38 and 38 + 100 = 138.
QByteArray IconFileBytes(const RIconFile& icon) {
  QByteArray out;
  Put16(out, icon.reserved);
  Put16(out, icon.type);
  Put16(out, static_cast<std::uint16_t>(icon.images.size()));
  std::uint32_t offset =
      static_cast<std::uint32_t>(kGroupHeaderSize + kIconEntrySize * icon.images.size());
  for (const RIconImage& image : icon.images) {
    PutIconEntry(out, image);
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(image.image.size());
  }
  for (const RIconImage& image : icon.images) {
    out.append(image.image);
  }
  return out;
}

// Works on a copy and assigns it only at the end, so `area` is unchanged on false. Removes the old
// group and every icon it referenced, then adds icons numbered 1..c in US English and a new group
// named kMainIconName that lists them. The new group keeps the old header's reserved and type
// fields.
bool ReplaceMainIcon(CResourceArea& area, const RIconFile& icon) {
  const QString mainIcon = QLatin1String(kMainIconName);
  const RResource* group = area.Find(kResourceGroupIcon, mainIcon);
  if (group == nullptr || group->data.size() < static_cast<qsizetype>(kGroupHeaderSize) ||
      icon.images.size() > std::numeric_limits<std::uint16_t>::max()) {
    return false;
  }
  const std::uint8_t* header = Bytes(group->data);
  const std::size_t oldCount = U16(header + 4);
  if (static_cast<std::size_t>(group->data.size()) <
      kGroupHeaderSize + kGroupEntrySize * oldCount) {
    return false;
  }
  CResourceArea changed = area;
  for (std::size_t i = 0; i < oldCount; ++i) {
    // The icon number sits at offset 12 of each 14-byte group entry.
    const std::int32_t number = U16(header + kGroupHeaderSize + kGroupEntrySize * i + 12);
    std::erase_if(changed.resources, [&](const RResource& r) {
      return r.type == kResourceIcon && r.number == number;
    });
  }
  QByteArray newGroup;
  Put16(newGroup, U16(header));
  Put16(newGroup, U16(header + 2));
  Put16(newGroup, static_cast<std::uint16_t>(icon.images.size()));
  // The old group is removed by name, so the new one pushed at the end is the only main group.
  std::erase_if(changed.resources, [&](const RResource& r) {
    return r.type == kResourceGroupIcon && r.number < 0 &&
           r.name.compare(mainIcon, Qt::CaseInsensitive) == 0;
  });
  // New icons take the numbers 1..c; icons of those numbers outside the old group give way.
  std::erase_if(changed.resources, [&](const RResource& r) {
    return r.type == kResourceIcon && r.language == kLanguageUsEnglish && r.number >= 1 &&
           static_cast<std::size_t>(r.number) <= icon.images.size();
  });
  for (std::size_t i = 0; i < icon.images.size(); ++i) {
    const RIconImage& image = icon.images[i];
    const auto number = static_cast<std::uint16_t>(i + 1);
    changed.resources.push_back({kResourceIcon, number, {}, kLanguageUsEnglish, image.image});
    PutIconEntry(newGroup, image);
    Put16(newGroup, number);
  }
  changed.resources.push_back({kResourceGroupIcon, -1, mainIcon, kLanguageUsEnglish, newGroup});
  area = std::move(changed);
  return true;
}

// Splits the main group into one single-image icon file per entry, in group order. Entries whose
// icon number has no resource are skipped, and a missing or short group gives an empty list.
std::vector<QByteArray> MainIconFiles(const CResourceArea& area) {
  std::vector<QByteArray> files;
  const RResource* group = area.Find(kResourceGroupIcon, QLatin1String(kMainIconName));
  if (group == nullptr || group->data.size() < static_cast<qsizetype>(kGroupHeaderSize)) {
    return files;
  }
  const std::uint8_t* header = Bytes(group->data);
  const std::size_t count = U16(header + 4);
  if (static_cast<std::size_t>(group->data.size()) < kGroupHeaderSize + kGroupEntrySize * count) {
    return files;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = header + kGroupHeaderSize + kGroupEntrySize * i;
    const RResource* image = area.Find(kResourceIcon, U16(entry + 12));
    if (image == nullptr) {
      continue;
    }
    RIconFile one;
    one.images.push_back(
        {entry[0], entry[1], entry[2], entry[3], U16(entry + 4), U16(entry + 6), image->data});
    files.push_back(IconFileBytes(one));
  }
  return files;
}

// The root's 52-byte value is the fixed information, thirteen words: signature, structure version,
// the four placeholder version words, flag mask and flags, OS, file type, subtype and a zero date.
QByteArray PlaceholderVersionBlock() {
  VersionNode root{QStringLiteral("VS_VERSION_INFO"), 0, {}, 52, {}};
  const std::uint32_t placeholder = (std::uint32_t{kPlaceholderPart} << 16) | kPlaceholderPart;
  for (const std::uint32_t value :
       {kFixedInfoSignature, 0x00010000u, placeholder, placeholder, placeholder, placeholder, 0x3Fu,
        0u, 0x40004u, 1u, 0u, 0u, 0u}) {
    Put32(root.value, value);
  }
  const QString version = QStringLiteral("99.99.99.99");
  // The table key is language 0409 with code page 04E4, the same pair written into Translation
  // below.
  VersionNode table{QStringLiteral("040904E4"), 1, {}, 0, {}};
  table.children = {
      TextNode(QStringLiteral("CompanyName"), VersionPlaceholder("COMPANY"), kPlaceholderUnits),
      TextNode(QStringLiteral("FileDescription"), VersionPlaceholder("DESCRIP"), kPlaceholderUnits),
      TextNode(QStringLiteral("FileVersion"), version, kVersionTextUnits),
      TextNode(QStringLiteral("LegalCopyright"), VersionPlaceholder("COPYRIG"), kPlaceholderUnits),
      TextNode(QStringLiteral("ProductName"), VersionPlaceholder("PRODUCT"), kPlaceholderUnits),
      TextNode(QStringLiteral("ProductVersion"), version, kVersionTextUnits),
  };
  VersionNode strings{QStringLiteral("StringFileInfo"), 1, {}, 0, {table}};
  // Translation is a binary node: its value length of 4 counts bytes, unlike text nodes, which
  // count units.
  VersionNode translation{QStringLiteral("Translation"), 0, {}, 4, {}};
  Put16(translation.value, 0x0409);
  Put16(translation.value, 0x04E4);
  VersionNode vars{QStringLiteral("VarFileInfo"), 1, {}, 0, {translation}};
  root.children = {strings, vars};
  QByteArray out;
  AppendNode(out, root);
  return out;
}

// Finds the key as UTF-16 with its terminator anywhere in the block and returns the text after it,
// up to a zero or the block's end; an absent key gives an empty string.
QString VersionString(const QByteArray& block, const QString& key) {
  QByteArray needle;
  PutUtf16(needle, key, static_cast<int>(key.size()) + 1);
  const qsizetype at = block.indexOf(needle);
  if (at < 0) {
    return {};
  }
  qsizetype value = at + needle.size();
  // The value starts on the next four-byte boundary of the block.
  value += (4 - value % 4) % 4;
  QString text;
  for (; value + 1 < block.size(); value += 2) {
    const char16_t c = U16(Bytes(block) + value);
    if (c == 0) {
      break;
    }
    text += QChar(c);
  }
  return text;
}

// Fails with a message when the ELF does not fit before the area, the icon does not parse, or the
// serialized area exceeds kResourceAreaSize.
std::optional<QByteArray> BuildRunnerImage(const QByteArray& elf, const QByteArray& icon,
                                           const RRunnerLayout& layout, QString& error) {
  if (elf.size() > layout.AreaStart()) {
    error =
        QStringLiteral("The runner is %1 bytes; the image holds at most %2 before its resources")
            .arg(elf.size())
            .arg(layout.AreaStart());
    return std::nullopt;
  }
  const std::optional<RIconFile> parsed = ParseIconFile(icon);
  if (!parsed) {
    error = QStringLiteral("The runner's icon is not an icon file");
    return std::nullopt;
  }
  CResourceArea area;
  area.elfLength = static_cast<std::uint32_t>(elf.size());
  // The version block is stored under number 1.
  area.resources.push_back(
      {kResourceVersion, 1, {}, kLanguageUsEnglish, PlaceholderVersionBlock()});
  QByteArray emptyGroup;
  // Empty group (reserved 0, type 1, no entries), seeded only so that ReplaceMainIcon can find and
  // replace it.
  Put16(emptyGroup, 0);
  Put16(emptyGroup, 1);
  Put16(emptyGroup, 0);
  area.resources.push_back(
      {kResourceGroupIcon, -1, QLatin1String(kMainIconName), kLanguageUsEnglish, emptyGroup});
  if (!ReplaceMainIcon(area, *parsed)) {
    error = QStringLiteral("The runner's icon cannot be stored");
    return std::nullopt;
  }
  const QByteArray resources = area.Bytes();
  if (resources.size() > kResourceAreaSize) {
    error = QStringLiteral("The runner's resources take %1 bytes, more than the %2 they have")
                .arg(resources.size())
                .arg(kResourceAreaSize);
    return std::nullopt;
  }
  // ELF, then zeros up to AreaStart, then the area; Bytes fills the area up to kResourceAreaSize,
  // so every success is exactly AreaStart + kResourceAreaSize bytes.
  QByteArray image = elf;
  image.append(layout.AreaStart() - elf.size(), '\0');
  image.append(resources);
  return image;
}

// rundata is written before dxdata, so a failure on dxdata leaves a new rundata behind. The return
// value is the checksum of the packed stream, the figure RRunnerFiles keeps as checkSum.
std::optional<std::int32_t> PackRunnerFiles(const QByteArray& elf, const QByteArray& icon,
                                            const RRunnerLayout& layout, const QString& rundata,
                                            const QString& dxdata, QString& error) {
  const std::optional<QByteArray> image = BuildRunnerImage(elf, icon, layout, error);
  if (!image) {
    return std::nullopt;
  }
  model::CStream packed;
  packed.WriteStreamC(model::CStream(image->constData(), static_cast<std::size_t>(image->size())));
  if (!packed.SaveToFile(rundata)) {
    error = QStringLiteral("Cannot write ") + rundata;
    return std::nullopt;
  }
  if (!platform::WriteWholeFile(dxdata, DxDataBlock(elf))) {
    error = QStringLiteral("Cannot write ") + dxdata;
    return std::nullopt;
  }
  return packed.CheckSum();
}

// The magic, kDxDataSize, then the 32-byte SHA-256 digest of the ELF bytes.
QByteArray DxDataBlock(const QByteArray& elf) {
  QByteArray out;
  Put32(out, kDxDataMagic);
  Put32(out, kDxDataSize);
  out.append(QCryptographicHash::hash(elf, QCryptographicHash::Sha256));
  return out;
}

}  // namespace build
