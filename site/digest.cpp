/*
 * Hashes bytes in 32-byte stripes, feeding the same input to two lanes that differ only in their
 * seed. Add passes full stripes on and keeps the remainder in a buffer both lanes share; AddNumber
 * and AddField reduce to Add. Value finishes copies of nothing but reads the state as it is, so
 * more bytes may be added afterwards. Xxh64 runs one lane over a whole input without the buffer.
 */
#include "digest.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace site {
namespace {

constexpr std::uint64_t P1 = 11400714785074694791u;
constexpr std::uint64_t P2 = 14029467366897019727u;
constexpr std::uint64_t P3 = 1609587929392839161u;
constexpr std::uint64_t P4 = 9650029242287828579u;
constexpr std::uint64_t P5 = 2870177450012600261u;

std::uint64_t Read64(const unsigned char* p)
{
    // Copying through memcpy allows p to be unaligned, as it is when Add is given a slice of text.
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint32_t Read32(const unsigned char* p)
{
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint64_t Round(std::uint64_t accumulator, std::uint64_t input)
{
    accumulator += input * P2;
    return std::rotl(accumulator, 31) * P1;
}

std::uint64_t MergeRound(std::uint64_t accumulator, std::uint64_t value)
{
    accumulator ^= Round(0, value);
    return accumulator * P1 + P4;
}

}  // namespace

std::string DigestValue::Text() const
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The lowest four bits go to the last place of each half: a high of 0x1f puts 'f' at 15
        // and '1' at 14.
        text[15 - i] = Digits[(high >> (4 * i)) & 15];
        text[31 - i] = Digits[(low >> (4 * i)) & 15];
    }
    return text;
}

std::optional<DigestValue> DigestValue::FromText(std::string_view text)
{
    if (text.size() != 32)
        return std::nullopt;
    DigestValue value;
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        // Upper-case digits are refused, so an accepted text is exactly what Text gives back.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        std::uint64_t& half = i < 16 ? value.high : value.low;
        half = half << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

Digest::Lane::Lane(std::uint64_t seed) : v{seed + P1 + P2, seed + P2, seed, seed - P1} {}

void Digest::Lane::Stripe(const unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        v[i] = Round(v[i], Read64(p + 8 * i));
}

std::uint64_t Digest::Lane::Finish(std::uint64_t seed, std::uint64_t total, const unsigned char* rest,
                                   std::size_t restSize) const
{
    std::uint64_t h;
    // The total decides, not restSize: below 32 bytes no stripe has reached v, so the seed alone
    // starts the hash.
    if (total >= 32) {
        h = std::rotl(v[0], 1) + std::rotl(v[1], 7) + std::rotl(v[2], 12) + std::rotl(v[3], 18);
        for (const std::uint64_t lane : v)
            h = MergeRound(h, lane);
    } else {
        h = seed + P5;
    }
    h += total;
    const unsigned char* p = rest;
    const unsigned char* end = rest + restSize;
    // A rest of 15 bytes is taken as one word of 8, one of 4 and three single bytes.
    for (; p + 8 <= end; p += 8)
        h = std::rotl(h ^ Round(0, Read64(p)), 27) * P1 + P4;
    if (p + 4 <= end) {
        h = std::rotl(h ^ (std::uint64_t{Read32(p)} * P1), 23) * P2 + P3;
        p += 4;
    }
    for (; p < end; ++p)
        h = std::rotl(h ^ (std::uint64_t{*p} * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

Digest& Digest::Add(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    total_ += size;
    // Between calls buffered_ is total_ modulo 32. With 20 bytes held, adding 50 takes 12 to fill
    // the stripe, runs one more from the input and keeps 6.
    if (buffered_ > 0) {
        const std::size_t taken = std::min(size, sizeof buffer_ - buffered_);
        std::memcpy(buffer_ + buffered_, p, taken);
        buffered_ += taken;
        p += taken;
        size -= taken;
        // Still short of a stripe, so the input is used up; going on would overwrite the held
        // bytes from the buffer's start.
        if (buffered_ < sizeof buffer_)
            return *this;
        a_.Stripe(buffer_);
        b_.Stripe(buffer_);
        buffered_ = 0;
    }
    for (; size >= 32; p += 32, size -= 32) {
        a_.Stripe(p);
        b_.Stripe(p);
    }
    std::memcpy(buffer_, p, size);
    buffered_ = size;
    return *this;
}

Digest& Digest::AddField(std::string_view bytes)
{
    AddNumber(bytes.size());
    return Add(bytes);
}

Digest& Digest::AddNumber(std::uint64_t value)
{
    unsigned char bytes[8];
    // Lowest byte first, whatever the machine's own order.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return Add(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

DigestValue Digest::Value() const
{
    return {a_.Finish(SeedA, total_, buffer_, buffered_), b_.Finish(SeedB, total_, buffer_, buffered_)};
}

std::uint64_t Digest::Xxh64(std::string_view bytes, std::uint64_t seed)
{
    Lane lane(seed);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    for (; size >= 32; p += 32, size -= 32)
        lane.Stripe(p);
    // Fewer than 32 bytes are left at p, but Finish needs the full length too.
    return lane.Finish(seed, bytes.size(), p, size);
}

}  // namespace site
