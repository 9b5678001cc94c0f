// Encoding and decoding of the watch socket's messages, field by field
// through the record codec.
#include "platform/watch_wire.h"

#include <span>

#include "platform/record_codec.h"

namespace platform {

namespace {

// The info record's layout.
constexpr size_t kInfoPid = 0, kInfoMinutes = 4, kInfoNode = 8, kInfoCaller = 24,
                 kInfoActivity = 60, kInfoSize = 141;
// Each offset leaves one byte more than the length below it: node 8 + 1 + 15 = 24, caller 24 + 1 +
// 35 = 60, activity 60 + 1 + 80 = 141. Change a length and every later offset and kInfoSize must
// move with it.
constexpr size_t kNodeLength = 15, kCallerLength = 35, kActivityLength = 80;

// A view, not a copy: it holds only while the text lives and is not resized.
std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Chosen for a string that may be changed. It cannot grow the string, so the encoders first fill
// it with zeros to its full size.
std::span<uint8_t> BytesOf(std::string& text) {
  return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string WatchMessageBytes(WatchMessage type, std::string_view payload) {
  std::string bytes(kWatchHeaderSize, '\0');
  RecordWriter header(BytesOf(bytes));
  header.U8(0, static_cast<uint8_t>(type));
  header.U32(1, static_cast<uint32_t>(payload.size()));
  // The append may move the string's memory, which leaves header's view stale, so both header
  // fields are written before it.
  bytes += payload;
  return bytes;
}

// Callers repeat this until it is not Taken, as one read may bring several messages or half of
// one. Only Taken changes buffer, type and payload. The type byte is passed on unchecked, so it
// may be none of the enum's values.
TakeResult TakeWatchMessage(std::string& buffer, WatchMessage& type, std::string& payload) {
  if (buffer.size() < kWatchHeaderSize) return TakeResult::Incomplete;
  RecordReader header(BytesOf(buffer));
  uint32_t length = header.U32(1);
  // Judged before the length is waited for, so a bad length is refused after five bytes instead of
  // filling the buffer.
  if (length > kWatchPayloadLimit) return TakeResult::Bad;
  if (buffer.size() < kWatchHeaderSize + length) return TakeResult::Incomplete;
  type = static_cast<WatchMessage>(header.U8(0));
  payload.assign(buffer, kWatchHeaderSize, length);
  buffer.erase(0, kWatchHeaderSize + length);
  return TakeResult::Taken;
}

std::string EncodeFrame(const LocalScreen& screen) {
  std::string payload(kFrameSize, '\0');
  RecordWriter frame(BytesOf(payload));
  frame.U8(0, static_cast<uint8_t>(screen.CursorX));
  frame.U8(1, static_cast<uint8_t>(screen.CursorY));
  frame.Bool(2, screen.CursorVisible);
  // Cell n has its character at 3 + 2n and its attribute behind it: cell 0 at 3 and 4, cell 1 at 5
  // and 6.
  size_t at = 3;
  for (const Cell& cell : screen.Cells) {
    frame.U8(at++, cell.Char);
    frame.U8(at++, cell.Attr);
  }
  return payload;
}

bool DecodeFrame(std::string_view payload, LocalScreen& screen) {
  // With the exact size known, no read below can pass the payload's end, and a wrong size leaves
  // screen untouched.
  if (payload.size() != kFrameSize) return false;
  RecordReader frame(BytesOf(payload));
  int x = frame.U8(0), y = frame.U8(1);
  // Bytes are never negative, so only the upper edge needs a limit: of 80 columns, 200 becomes 79.
  screen.CursorX = x < kScreenColumns ? x : kScreenColumns - 1;
  screen.CursorY = y < kScreenRows ? y : kScreenRows - 1;
  screen.CursorVisible = frame.Bool(2);
  size_t at = 3;
  for (Cell& cell : screen.Cells) {
    cell.Char = frame.U8(at++);
    cell.Attr = frame.U8(at++);
  }
  ++screen.Generation;
  return true;
}

std::string EncodeInfo(const WatchInfo& info) {
  std::string payload(kInfoSize, '\0');
  RecordWriter record(BytesOf(payload));
  record.U32(kInfoPid, info.Pid);
  record.U32(kInfoMinutes, info.Minutes);
  record.Str(kInfoNode, kNodeLength, info.Node);
  record.Str(kInfoCaller, kCallerLength, info.Caller);
  record.Str(kInfoActivity, kActivityLength, info.Activity);
  return payload;
}

WatchInfo DecodeInfo(std::string_view payload) {
  RecordReader record(BytesOf(payload));
  WatchInfo info;
  info.Pid = record.U32(kInfoPid);
  info.Minutes = record.U32(kInfoMinutes);
  info.Node = record.Str(kInfoNode, kNodeLength);
  info.Caller = record.Str(kInfoCaller, kCallerLength);
  info.Activity = record.Str(kInfoActivity, kActivityLength);
  return info;
}

std::string EncodeNumber(uint32_t number) {
  std::string payload(4, '\0');
  RecordWriter(BytesOf(payload)).U32(0, number);
  return payload;
}

uint32_t DecodeNumber(std::string_view payload) {
  return RecordReader(BytesOf(payload)).U32(0);
}

// Each number keeps its low 16 bits: 70000 would arrive as 4464.
std::string EncodeWindowSize(int columns, int rows) {
  std::string payload(4, '\0');
  RecordWriter size(BytesOf(payload));
  size.U16(0, static_cast<uint16_t>(columns));
  size.U16(2, static_cast<uint16_t>(rows));
  return payload;
}

void DecodeWindowSize(std::string_view payload, int& columns, int& rows) {
  RecordReader size(BytesOf(payload));
  columns = size.U16(0);
  rows = size.U16(2);
}

}  // namespace platform
