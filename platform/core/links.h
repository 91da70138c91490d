// Link tables: the routines one module calls and another (usually higher) module provides.
//
// A module that calls out declares one record `<Module>LinkTable` and one global instance
// `<Module>Links`. Its field list is written once, as an X-macro list of (name, type) pairs:
//
//   #define SAVE_IMAGE_LINKS(X) X(option_get_vibration, int (*)()) X(set_all, void (*)(int, int))
//   PLATFORM_LINK_TABLE(SaveImageLinkTable, SAVE_IMAGE_LINKS);
//   extern SaveImageLinkTable SaveImageLinks;
//
// which declares the record with every field null, and `LinkSlots(const SaveImageLinkTable&)`,
// the names of its fields with whether each is filled, so a check names every empty field and a
// new field cannot be left out of it. A table starts empty; the program's wiring module fills
// every field and then checks the tables with CheckLinks. A field whose provider is not built yet
// holds NotBuilt<"SaveImageLinks.field">{} (PLATFORM_LINK_NOT_BUILT(SaveImageLinks, field)), a
// routine that halts naming it when called.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/core/halt.h"

namespace platform {

// One field of a link table: its name and whether a routine is installed.
struct LinkSlot {
  const char* name;
  bool filled;
};

// The name of the first empty slot, or null when every slot is filled.
const char* FirstEmptyLink(const std::vector<LinkSlot>& slots);

// Halts with "wiring: <table>.<field> is empty" for the first empty slot; returns when all are
// filled. `table` is the name of the table's global instance (e.g. "SaveImageLinks").
void CheckLinks(const char* table, const std::vector<LinkSlot>& slots);

// Halts with "<slot>: not built yet".
[[noreturn]] void HaltNotBuilt(const char* slot);

// A string usable as a template argument: the slot's name for NotBuilt.
template <std::size_t N>
struct LinkName {
  char text[N];
  constexpr LinkName(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// Converts to a routine of any signature that halts naming `Slot` ("SaveImageLinks.field")
// when called: the filling of a slot whose provider does not exist yet.
template <LinkName Slot>
struct NotBuilt {
  template <class R, class... A>
  using Routine = R (*)(A...);

  template <class R, class... A>
  static R Halts(A...) {
    HaltNotBuilt(Slot.text);
  }

  template <class R, class... A>
  operator Routine<R, A...>() const {
    return &Halts<R, A...>;
  }
};

// Converts to a routine of any signature that does nothing and returns a value-initialised
// result. For tests that want a quiet slot; a program never wires one.
struct DoNothing {
  template <class R, class... A>
  using Routine = R (*)(A...);

  template <class R, class... A>
  static R Runs(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }

  template <class R, class... A>
  operator Routine<R, A...>() const {
    return &Runs<R, A...>;
  }
};

// True for a routine pointer (a field that DoNothing can fill), false for a data pointer.
template <class T>
constexpr bool kIsRoutine = std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>;

// Puts DoNothing into an empty routine field; leaves data pointers alone.
template <class T>
void FillIfEmpty(T& field) {
  if constexpr (kIsRoutine<T>) {
    if (field == nullptr) field = DoNothing{};
  }
}

}  // namespace platform

// X-macro callbacks for a field list of (name, type) pairs; the type may hold commas.
#define PLATFORM_LINK_FIELD(name, ...) std::type_identity_t<__VA_ARGS__> name = nullptr;
#define PLATFORM_LINK_SLOT(name, ...) ::platform::LinkSlot{#name, table.name != nullptr},
#define PLATFORM_LINK_FILL_EMPTY(name, ...) ::platform::FillIfEmpty(table.name);

// Fills `instance.field` with the routine that halts "<instance>.<field>: not built yet".
#define PLATFORM_LINK_NOT_BUILT(instance, field) \
  instance.field = ::platform::NotBuilt<#instance "." #field>{}

// Declares the record `Table` from the field list LIST, the listing of its slots, and
// FillEmptyLinks(Table&), which puts DoNothing into every empty routine field (for tests; data
// pointers stay as they are).
#define PLATFORM_LINK_TABLE(Table, LIST)                                     \
  struct Table {                                                             \
    LIST(PLATFORM_LINK_FIELD)                                                \
  };                                                                         \
  inline std::vector<::platform::LinkSlot> LinkSlots(const Table& table) {   \
    return {LIST(PLATFORM_LINK_SLOT)};                                       \
  }                                                                          \
  inline void FillEmptyLinks(Table& table) { LIST(PLATFORM_LINK_FILL_EMPTY) } \
  static_assert(true)
