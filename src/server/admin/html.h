#pragma once

// Building the back office's pages: every text goes through esc() on its way into the page,
// so a name typed into one form can never become markup in another.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pos::server::admin {

enum class Lang { en, th };

// The page's text in the language: `en` itself, or its Thai line from the table.
const char* tr(Lang lang, const char* en);

// Text for an HTML element or a quoted attribute.
std::string esc(std::string_view text);

using Choices = std::vector<std::pair<std::string, std::string>>;  // value, label

// Form controls with their labels (already translated by the caller).
std::string field(const std::string& label, const std::string& name, const std::string& value,
                  const std::string& type = "text", const std::string& extra = {});
std::string area(const std::string& label, const std::string& name, const std::string& value, int rows = 3);
std::string choice(const std::string& label, const std::string& name, const Choices& choices,
                   const std::string& selected);
std::string check(const std::string& label, const std::string& name, bool on);
std::string hidden(const std::string& name, const std::string& value);
// A form posting to `action` with the session's CSRF token in it; close with "</form>".
std::string formOpen(const std::string& action, const std::string& csrf, bool multipart = false,
                     const std::string& cls = {});
std::string submit(const std::string& label, const std::string& op, const std::string& cls = {});
// A one-button form (move, delete, sold out) carrying `fields` as hidden values.
std::string actionButton(const std::string& action, const std::string& csrf, const std::string& label,
                         const std::string& op, const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& cls = {});

// Money and numbers as a form shows them ("120", "12.5").
std::string number(double v);

}  // namespace pos::server::admin
