#pragma once
// What a page of the desktop window is opened with: nothing, or one value of
// the type that page takes (a word for the dictionary, a pane for the
// settings …). Each page declares its request type beside its model
// (pages/DictionaryRequest.h, settings/pages/SettingsRequest.h), so a new page
// adds a type of its own and changes nothing here:
//
//     navigation.open(AppTab::Dictionary, DictionaryRequest{DictionaryRequest::Action::Add, word});
//     if (const auto *word = request.as<DictionaryRequest>()) …
//
// A page handed a request of another type (or none) opens as it is.

#include <any>
#include <concepts>
#include <type_traits>

class PageRequest {
public:
    PageRequest() = default;
    template<class T>
    requires(!std::same_as<std::remove_cvref_t<T>, PageRequest>) PageRequest(T value) : m_value(std::move(value)) {}

    // The request as the page's own type; none when it holds another or nothing.
    template<class T>
    const T *as() const
    {
        return std::any_cast<T>(&m_value);
    }
    bool isEmpty() const { return !m_value.has_value(); }

private:
    std::any m_value;
};
