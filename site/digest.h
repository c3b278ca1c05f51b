// A 128-bit digest of bytes, for telling whether what a file is made from
// has changed since the last run: two 64-bit XXH64 lanes of different seeds
// over the same bytes. Fast (several GB/s) and well mixed, not cryptographic:
// the inputs are the user's own sources, not an adversary's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace site {

struct DigestValue {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const DigestValue&) const = default;

    // 32 lower-case hexadecimal digits.
    std::string Text() const;
    // The value of such a text, or nothing.
    static std::optional<DigestValue> FromText(std::string_view text);
};

class Digest {
public:
    // The bytes as they come: Add("ab") then Add("c") is Add("abc").
    Digest& Add(std::string_view bytes);
    // A field of a record: its length first, so that no two sequences of
    // fields run into the same bytes ("ab", "c" against "a", "bc").
    Digest& AddField(std::string_view bytes);
    Digest& AddNumber(std::uint64_t value);

    DigestValue Value() const;

    // XXH64 of the bytes with that seed, as the reference implementation
    // gives it; one lane of the digest.
    static std::uint64_t Xxh64(std::string_view bytes, std::uint64_t seed);

private:
    struct Lane {
        std::uint64_t v[4];
        explicit Lane(std::uint64_t seed);
        void Stripe(const unsigned char* p);
        std::uint64_t Finish(std::uint64_t seed, std::uint64_t total, const unsigned char* rest,
                             std::size_t restSize) const;
    };
    static constexpr std::uint64_t SeedA = 0;
    static constexpr std::uint64_t SeedB = 0x9E3779B97F4A7C15u;

    Lane a_{SeedA};
    Lane b_{SeedB};
    std::uint64_t total_ = 0;
    unsigned char buffer_[32] = {};
    std::size_t buffered_ = 0;
};

}  // namespace site
