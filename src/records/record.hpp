#pragma once
// What every record is built from: a plain struct described once with Boost.Describe,
// plus its name for reading errors. The generic reader, writer and row mapper work from
// this description alone.
//
//   struct SaveLocalBrandRequest {
//       std::string name;
//   };
//   VELMORA_RECORD(SaveLocalBrandRequest, name)
//
// Members are listed in declared order; VELMORA_RECORD_EXTENDS puts a base record's
// members first. Kinds: int64_t, uint64_t, uint8_t (list elements), double, bool,
// std::string, nlohmann::json (any JSON value), another record, std::vector<T>,
// std::optional<T> (may be absent or null) and Defaulted<T> (absent takes the member's
// initial value; null is refused like any other wrong value). Defaulted<std::optional<T>>
// is a field that may be null and may also be left out at the end of the array form.

#include <boost/describe/class.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora {

//! A member with a default: absent from the input, it keeps its initial value.
template <typename T>
struct Defaulted {
    T value{};

    Defaulted() = default;
    Defaulted(T v) : value(std::move(v)) {}  // NOLINT: implicit on purpose
    template <typename U, typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<U>, Defaulted> &&
                                                      std::is_constructible_v<T, U&&>>>
    Defaulted(U&& v) : value(std::forward<U>(v)) {}  // NOLINT
    Defaulted& operator=(T v) {
        value = std::move(v);
        return *this;
    }
    operator const T&() const { return value; }  // NOLINT
    const T& get() const { return value; }
    T& get() { return value; }
    const T* operator->() const { return &value; }
    bool operator==(const Defaulted& other) const = default;
    bool operator==(const T& other) const { return value == other; }
};

namespace detail {
template <typename T>
struct IsDefaulted : std::false_type {};
template <typename T>
struct IsDefaulted<Defaulted<T>> : std::true_type {};
}  // namespace detail

template <typename T>
inline constexpr bool is_defaulted_v = detail::IsDefaulted<T>::value;

//! True for a struct declared with VELMORA_RECORD.
template <typename T>
concept Record = requires(const T* p) {
    { velmora_record_name(p) } -> std::convertible_to<std::string_view>;
};

//! The record's name as declared ("SaveLocalBrandRequest").
template <Record T>
constexpr std::string_view record_name() {
    return velmora_record_name(static_cast<const T*>(nullptr));
}

//! Descriptors of the record's public members in declared order, a base record's first.
template <Record T>
using record_members =
    boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;

//! Number of fields of the record.
template <Record T>
inline constexpr std::size_t record_field_count = boost::mp11::mp_size<record_members<T>>::value;

}  // namespace velmora

//! Describes a record once: its members in declared order and its name.
#define VELMORA_RECORD(R, ...)                  \
    BOOST_DESCRIBE_STRUCT(R, (), (__VA_ARGS__)) \
    [[maybe_unused]] inline constexpr std::string_view velmora_record_name(const R*) { return #R; }

//! Describes a record whose first fields are those of the record `Base` it derives from.
#define VELMORA_RECORD_EXTENDS(R, Base, ...)        \
    BOOST_DESCRIBE_STRUCT(R, (Base), (__VA_ARGS__)) \
    [[maybe_unused]] inline constexpr std::string_view velmora_record_name(const R*) { return #R; }
