#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace halvorin
{

/** A fixed-size, zero-initialised array on a 64-byte boundary, allocated once by
    its constructor. The FFT's SIMD code needs every buffer aligned like the
    arrays its plans were made with; 64 bytes suits every vector width. */
template <typename T>
class AlignedArray final
{
    static_assert (std::is_trivially_destructible_v<T>, "elements are never destroyed one by one");

public:
    static constexpr std::size_t alignmentBytes = 64;

    explicit AlignedArray (std::size_t numElements)
        : count (numElements),
          elements (static_cast<T*> (::operator new[] (numElements * sizeof (T), std::align_val_t { alignmentBytes })))
    {
        for (std::size_t i = 0; i < count; ++i)
            new (elements + i) T {};
    }

    ~AlignedArray() { ::operator delete[] (elements, std::align_val_t { alignmentBytes }); }

    AlignedArray (const AlignedArray&) = delete;
    AlignedArray& operator= (const AlignedArray&) = delete;

    T* data() noexcept { return elements; }
    const T* data() const noexcept { return elements; }
    std::size_t size() const noexcept { return count; }
    std::size_t sizeInBytes() const noexcept { return count * sizeof (T); }

    T& operator[] (std::size_t i) noexcept { return elements[i]; }
    const T& operator[] (std::size_t i) const noexcept { return elements[i]; }

    void clear() noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            elements[i] = T {};
    }

private:
    std::size_t count = 0;
    T* elements = nullptr;
};

} // namespace halvorin
