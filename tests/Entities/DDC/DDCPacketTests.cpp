/*
 * Checks the bytes of DDC/CI requests and the parsing of replies. Requests are compared with
 * literal frames and their checksums recomputed; replies are built by hand, sealed with a helper
 * that appends the checksum, and then damaged in one place or more. The parsers report trouble by
 * throwing, so two small wrappers turn the exception into a kind that tables can compare. The
 * order in which a parser makes its checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Entities/DDC/DDCPacket.hpp"

namespace tarnivox {
namespace {

using ByteList = std::vector<std::uint8_t>;

// Gives the kind of the DDCError thrown, or nothing if the reply parses. Another exception type is
// not caught and fails the test.
std::optional<DDCError::Kind> getVCPFailure(const ByteList& reply, VCPCode code) {
  try {
    DDCPacket::parseGetVCPReply(reply, code);
  } catch (const DDCError& error) {
    return error.kind();
  }
  return std::nullopt;
}

std::optional<DDCError::Kind> capabilitiesFailure(const ByteList& reply, std::uint16_t offset) {
  try {
    DDCPacket::parseCapabilitiesReply(reply, offset);
  } catch (const DDCError& error) {
    return error.kind();
  }
  return std::nullopt;
}

// Appends the reply checksum: 0x50 XOR every byte so far.
ByteList withReplyChecksum(ByteList bytes) {
  std::uint8_t sum = 0x50;
  for (const auto b : bytes) sum ^= b;
  bytes.push_back(sum);
  return bytes;
}

// Bytes 6 and 7 hold the maximum, 0x0064 or 100, and bytes 8 and 9 the current value, 0x0032 or
// 50, high byte first. The last byte is 0x50 XOR the ten before it, 0xF2.
const ByteList kBrightnessReply = {0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32, 0xF2};

TEST(DDCPacket, RequestFramesByteForByte) {
  // The checksum also covers the two address bytes, which are not in the frame: 0x6E ^ 0x51 ^ 0x82
  // ^ 0x01 ^ 0x10 = 0xAC.
  EXPECT_EQ(DDCPacket::getVCPRequest(VCPCode::brightness), (ByteList{0x82, 0x01, 0x10, 0xAC}));
  EXPECT_EQ(DDCPacket::setVCPRequest(VCPCode::brightness, 50), (ByteList{0x84, 0x03, 0x10, 0x00, 0x32, 0x9A}));
  EXPECT_EQ(DDCPacket::capabilitiesRequest(0), (ByteList{0x83, 0xF3, 0x00, 0x00, 0x4F}));
  const auto set = DDCPacket::setVCPRequest(VCPCode::volume, 0x1234);
  EXPECT_EQ(set[3], 0x12);
  EXPECT_EQ(set[4], 0x34);
  const auto caps = DDCPacket::capabilitiesRequest(0x0120);
  EXPECT_EQ(caps[2], 0x01);
  EXPECT_EQ(caps[3], 0x20);
}

TEST(DDCPacket, EveryRequestChecksumCoversTheAddresses) {
  // Seen on the wire, 0x6E 0x51 and the frame XOR to zero.
  for (const auto code : kAllVCPCodes) {
    for (const auto& frame : {DDCPacket::getVCPRequest(code), DDCPacket::setVCPRequest(code, 0xBEEF)}) {
      std::uint8_t sum = 0x6E ^ 0x51;
      for (const auto b : frame) sum ^= b;
      EXPECT_EQ(sum, 0) << int(rawValue(code));
      // The length byte counts neither itself nor the checksum: a four-byte read request has 0x82,
      // a six-byte write request 0x84.
      EXPECT_EQ(frame[0], 0x80 | (frame.size() - 2));
    }
  }
}

TEST(DDCPacket, ValidGetVCPReplyParses) {
  EXPECT_EQ(DDCPacket::parseGetVCPReply(kBrightnessReply, VCPCode::brightness), (VCPValue{50, 100}));
  ByteList twelve = kBrightnessReply;
  twelve.push_back(0x99);  // the transport reads one byte more
  EXPECT_EQ(DDCPacket::parseGetVCPReply(twelve, VCPCode::brightness), (VCPValue{50, 100}));
  // Four different bytes reveal a swap of high and low byte or of maximum and current value, which
  // the small numbers above could hide.
  const auto big = withReplyChecksum({0x6E, 0x88, 0x02, 0x00, 0x62, 0x00, 0x12, 0x34, 0xAB, 0xCD});
  EXPECT_EQ(DDCPacket::parseGetVCPReply(big, VCPCode::volume), (VCPValue{0xABCD, 0x1234}));
}

TEST(DDCPacket, GetVCPReplyFailuresInOrder) {
  struct Case {
    const char* what;
    ByteList reply;
    DDCError::Kind kind;
  };
  ByteList badChecksum = kBrightnessReply;
  badChecksum[10] ^= 0x01;
  ByteList badChecksumAndCode = badChecksum;
  badChecksumAndCode[4] = 0x12;
  // The checksum is left as it was and no longer fits, so the expected noReply shows that the
  // source byte is checked before the checksum. The same holds for the wrong length below.
  ByteList wrongSource = kBrightnessReply;
  wrongSource[0] = 0x6F;
  ByteList wrongLength = kBrightnessReply;
  wrongLength[1] = 0x87;
  ByteList tenBytes(kBrightnessReply.begin(), kBrightnessReply.end() - 1);
  // The checks run from framing to checksum, then opcode and code, then the result byte. A reply
  // about code 0x12 with an error result is therefore noReply: it says nothing about whether the
  // requested code is supported.
  const Case cases[] = {
      {"10 bytes", tenBytes, DDCError::Kind::noReply},
      {"wrong source", wrongSource, DDCError::Kind::noReply},
      {"wrong length", wrongLength, DDCError::Kind::noReply},
      {"bad checksum", badChecksum, DDCError::Kind::badChecksum},
      {"bad checksum before foreign code", badChecksumAndCode, DDCError::Kind::badChecksum},
      {"unsupported", withReplyChecksum({0x6E, 0x88, 0x02, 0x01, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32}),
       DDCError::Kind::unsupported},
      {"foreign code", withReplyChecksum({0x6E, 0x88, 0x02, 0x00, 0x12, 0x00, 0x00, 0x64, 0x00, 0x32}),
       DDCError::Kind::noReply},
      {"foreign opcode", withReplyChecksum({0x6E, 0x88, 0x03, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32}),
       DDCError::Kind::noReply},
      {"foreign code wins over result", withReplyChecksum({0x6E, 0x88, 0x02, 0x01, 0x12, 0, 0, 0x64, 0, 0x32}),
       DDCError::Kind::noReply},
      {"empty", {}, DDCError::Kind::noReply},
  };
  for (const auto& c : cases) EXPECT_EQ(getVCPFailure(c.reply, VCPCode::brightness), c.kind) << c.what;
}

TEST(DDCPacket, CapabilitiesFragments) {
  // The length 8 covers the opcode, two offset bytes and five characters, so the text is L - 3
  // bytes long.
  const auto fragment = withReplyChecksum({0x6E, 0x80 | 8, 0xE3, 0x00, 0x20, 'v', 'c', 'p', '(', '1'});
  EXPECT_EQ(DDCPacket::parseCapabilitiesReply(fragment, 0x20), (ByteList{'v', 'c', 'p', '(', '1'}));
  auto padded = fragment;
  padded.resize(38, 0xAA);  // a full read: bytes past L + 3 are ignored
  EXPECT_EQ(DDCPacket::parseCapabilitiesReply(padded, 0x20).size(), 5u);
  // Length 3 leaves no room for text; such a valid but empty fragment parses without an error.
  const auto last = withReplyChecksum({0x6E, 0x83, 0xE3, 0x01, 0x00});
  EXPECT_TRUE(DDCPacket::parseCapabilitiesReply(last, 0x100).empty());
}

TEST(DDCPacket, CapabilitiesFragmentFailures) {
  struct Case {
    const char* what;
    ByteList reply;
    DDCError::Kind kind;
  };
  const auto good = withReplyChecksum({0x6E, 0x84, 0xE3, 0x00, 0x00, 'x'});
  auto badSum = good;
  badSum.back() ^= 0xFF;
  // Frames with a header fault carry a fitting checksum, so only the named fault can reject them.
  // The shortest valid frame has six bytes, and L = 16 would need 19 where 7 are given. Checking
  // the offset keeps a fragment from another position out of the text.
  const Case cases[] = {
      {"five bytes", {0x6E, 0x83, 0xE3, 0x00, 0x00}, DDCError::Kind::noReply},
      {"high bit clear", withReplyChecksum({0x6E, 0x04, 0xE3, 0x00, 0x00, 'x'}), DDCError::Kind::noReply},
      {"length below 3", withReplyChecksum({0x6E, 0x82, 0xE3, 0x00, 0x00}), DDCError::Kind::noReply},
      {"shorter than L + 3", withReplyChecksum({0x6E, 0x90, 0xE3, 0x00, 0x00, 'x'}), DDCError::Kind::noReply},
      {"bad checksum", badSum, DDCError::Kind::badChecksum},
      {"wrong opcode", withReplyChecksum({0x6E, 0x84, 0xE2, 0x00, 0x00, 'x'}), DDCError::Kind::noReply},
      {"offset differs", withReplyChecksum({0x6E, 0x84, 0xE3, 0x00, 0x20, 'x'}), DDCError::Kind::noReply},
  };
  for (const auto& c : cases) EXPECT_EQ(capabilitiesFailure(c.reply, 0), c.kind) << c.what;
  EXPECT_EQ(capabilitiesFailure(good, 0), std::nullopt);
}

}  // namespace
}  // namespace tarnivox
