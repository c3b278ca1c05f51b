// A map of 64-bit keys to ints (declarations, offsets), open addressing: the
// tables of a tree hold hundreds of thousands of names, looked up millions
// of times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace site {

class KeyTable {
public:
    // The value under key, or -1.
    int Find(std::uint64_t key) const
    {
        if (keys_.empty())
            return -1;
        if (key == Empty)
            key = Empty - 1;
        for (std::size_t i = Mix(key) & mask_;; i = (i + 1) & mask_) {
            if (keys_[i] == key)
                return values_[i];
            if (keys_[i] == Empty)
                return -1;
        }
    }
    bool Contains(std::uint64_t key) const { return Find(key) >= 0; }
    std::size_t Size() const { return size_; }
    // Puts value under key unless one is there; gives the value that is.
    int Insert(std::uint64_t key, int value) { return *Slot(key, value); }
    // Puts value under key, replacing what is there.
    void Set(std::uint64_t key, int value) { *Slot(key, value) = value; }
    // Room for count keys without growing.
    void Reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity * 3 < (count + 1) * 4)
            capacity *= 2;
        if (capacity > keys_.size())
            Rehash(capacity);
    }
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != Empty)
                visit(keys_[i], values_[i]);
    }

private:
    static constexpr std::uint64_t Empty = ~std::uint64_t{0};
    static std::size_t Mix(std::uint64_t x)
    {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return static_cast<std::size_t>(x);
    }
    // The value's place under key, made with value when the key is new.
    int* Slot(std::uint64_t key, int value)
    {
        if (key == Empty)
            key = Empty - 1;  // a key that is the empty mark, by a chance of 2^-64
        if ((size_ + 1) * 4 > keys_.size() * 3)
            Rehash(keys_.empty() ? 16 : keys_.size() * 2);
        for (std::size_t i = Mix(key) & mask_;; i = (i + 1) & mask_) {
            if (keys_[i] == key)
                return &values_[i];
            if (keys_[i] == Empty) {
                keys_[i] = key;
                values_[i] = value;
                ++size_;
                return &values_[i];
            }
        }
    }
    void Rehash(std::size_t capacity)
    {
        std::vector<std::uint64_t> keys = std::move(keys_);
        std::vector<int> values = std::move(values_);
        keys_.assign(capacity, Empty);
        values_.assign(capacity, -1);
        mask_ = capacity - 1;
        size_ = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != Empty)
                Insert(keys[i], values[i]);
    }

    std::vector<std::uint64_t> keys_;
    std::vector<int> values_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace site
