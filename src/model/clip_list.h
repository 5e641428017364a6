#pragma once
// A track's clips: a vector of CLIP_ENTRY whose copies share one array until one of them is
// changed, so that the edit history can keep the tracks as a command found them for the price of
// a pointer each, and pays for a track's clips only when the command first changes them.
//
// Every access through a non-const list may change it and so takes the array for itself first
// (copying it when another list shares it); reading through a const list never copies. Pointers,
// references and iterators into a list are valid only until a copy of it is made: change a clip
// through a reference taken after the copy, not before.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>


template <typename T>
class SHARED_LIST {
public:
    using VECTOR = std::vector<T>;
    using value_type = T;
    using size_type = typename VECTOR::size_type;
    using iterator = typename VECTOR::iterator;
    using const_iterator = typename VECTOR::const_iterator;
    using reference = T&;
    using const_reference = const T&;

    SHARED_LIST() = default;
    SHARED_LIST(const SHARED_LIST& other) : p_(other.p_)
    {
        if (p_) p_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SHARED_LIST(SHARED_LIST&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    SHARED_LIST(VECTOR items) { Assign(std::move(items)); }
    SHARED_LIST(std::initializer_list<T> items) { Assign(VECTOR(items)); }
    SHARED_LIST(size_type count) { Assign(VECTOR(count)); }
    ~SHARED_LIST() { Release(); }
    SHARED_LIST& operator=(const SHARED_LIST& other)
    {
        SHARED_LIST(other).swap(*this);
        return *this;
    }
    SHARED_LIST& operator=(SHARED_LIST&& other) noexcept
    {
        SHARED_LIST(std::move(other)).swap(*this);
        return *this;
    }
    SHARED_LIST& operator=(VECTOR items)
    {
        Assign(std::move(items));
        return *this;
    }
    SHARED_LIST& operator=(std::initializer_list<T> items)
    {
        Assign(VECTOR(items));
        return *this;
    }

    // The array itself: read, or taken for this list alone to be changed.
    const VECTOR& Read() const { return p_ ? p_->items : Empty(); }
    VECTOR& Write()
    {
        if (!p_) {
            p_ = new SHARED;
        } else if (p_->refs.load(std::memory_order_acquire) != 1) {
            // The capacity goes with the copy, so that an append straight after costs what it
            // would have cost the list it was copied from.
            std::unique_ptr<SHARED> own(new SHARED);
            own->items.reserve(p_->items.capacity());
            own->items.assign(p_->items.begin(), p_->items.end());
            Release();
            p_ = own.release();
            copies_made_.fetch_add(1, std::memory_order_relaxed);
        }
        return p_->items;
    }
    operator const VECTOR&() const { return Read(); }
    operator VECTOR&() { return Write(); }

    // Whether the two lists hold the same array, so that they are equal without looking.
    bool SharesWith(const SHARED_LIST& other) const { return p_ == other.p_; }
    // How many times any list copied a shared array, for the benchmarks.
    static uint64_t CopiesMade() { return copies_made_.load(std::memory_order_relaxed); }

    size_type size() const { return Read().size(); }
    bool empty() const { return Read().empty(); }
    size_type capacity() const { return Read().capacity(); }

    const_iterator begin() const { return Read().begin(); }
    const_iterator end() const { return Read().end(); }
    const_iterator cbegin() const { return Read().begin(); }
    const_iterator cend() const { return Read().end(); }
    iterator begin() { return Write().begin(); }
    iterator end() { return Write().end(); }
    const T& operator[](size_type i) const { return Read()[i]; }
    T& operator[](size_type i) { return Write()[i]; }
    const T& front() const { return Read().front(); }
    T& front() { return Write().front(); }
    const T& back() const { return Read().back(); }
    T& back() { return Write().back(); }
    const T* data() const { return Read().data(); }
    T* data() { return Write().data(); }

    void push_back(const T& item) { Write().push_back(item); }
    void push_back(T&& item) { Write().push_back(std::move(item)); }
    void pop_back() { Write().pop_back(); }
    void clear() { Write().clear(); }
    void reserve(size_type n) { Write().reserve(n); }
    void resize(size_type n) { Write().resize(n); }
    void resize(size_type n, const T& item) { Write().resize(n, item); }
    void shrink_to_fit() { Write().shrink_to_fit(); }
    void swap(SHARED_LIST& other) noexcept { std::swap(p_, other.p_); }
    void swap(VECTOR& other) { Write().swap(other); }
    template <typename It>
    void assign(It first, It last)
    {
        Write().assign(first, last);
    }

    // Positions may come from either kind of begin(): they are carried over by index when the
    // array is taken for this list.
    iterator erase(const_iterator at)
    {
        const size_type i = Index(at);
        VECTOR& items = Write();
        return items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_type i = Index(first);
        const size_type j = Index(last);
        VECTOR& items = Write();
        return items.erase(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j));
    }
    iterator insert(const_iterator at, const T& item)
    {
        const size_type i = Index(at);
        VECTOR& items = Write();
        return items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), item);
    }
    template <typename It>
    iterator insert(const_iterator at, It first, It last)
    {
        const size_type i = Index(at);
        VECTOR& items = Write();
        return items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), first, last);
    }

    friend bool operator==(const SHARED_LIST& a, const SHARED_LIST& b) { return a.SharesWith(b) || a.Read() == b.Read(); }
    friend bool operator!=(const SHARED_LIST& a, const SHARED_LIST& b) { return !(a == b); }

private:
    struct SHARED {
        VECTOR items;
        std::atomic<long> refs{1};
    };

    static const VECTOR& Empty()
    {
        static const VECTOR none;
        return none;
    }
    size_type Index(const_iterator at) const { return static_cast<size_type>(at - Read().begin()); }
    void Assign(VECTOR items)
    {
        SHARED* own = new SHARED{std::move(items)};
        Release();
        p_ = own;
    }
    void Release()
    {
        if (p_ && p_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_;
        p_ = nullptr;
    }

    SHARED* p_ = nullptr;
    static inline std::atomic<uint64_t> copies_made_{0};
};
