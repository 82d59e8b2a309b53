#pragma once
// The program's features in launch order, each with its launch and quit
// step. A subsystem this program does not have is listed by name only: its
// steps log "<name>: not available" and it answers no question. Within one
// step, features run in the list's order.
//
// A feature may also offer the actions of a role (shell/FeatureRoles.h): the
// delegate finds the first feature that implements the role, and an action
// nobody offers is "not available".

#include "shell/Feature.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class FeatureList {
public:
    struct Entry {
        QString name;
        LaunchStep launch = LaunchStep::None;
        QuitStep quit = QuitStep::None;
        std::unique_ptr<Feature> feature; // null: not available in this program
        // For a feature that is not available: its quit step is worth a line
        // only when this answers true (unset: always).
        std::function<bool()> quitAskedFor;
    };

    FeatureList() = default;
    FeatureList(FeatureList &&) = default;
    FeatureList &operator=(FeatureList &&) = default;

    // Appends a feature of this program.
    FeatureList &add(LaunchStep launch, QuitStep quit, std::unique_ptr<Feature> feature);
    // Appends the steps of a subsystem this program does not have.
    FeatureList &notAvailable(const QString &name, LaunchStep launch, QuitStep quit,
                              std::function<bool()> quitAskedFor = {});
    // Puts a feature in place of the listed one of the same name, at its
    // steps (a test's stand-in); false when no such name is listed.
    bool replace(std::unique_ptr<Feature> feature);

    // Starts the features of one launch step in order ("Launch: <name>").
    void launch(LaunchStep step) const;
    // Stops the features of one quit step in order ("Quit: <name>").
    void quit(QuitStep step) const;
    // True when a feature answers at least `busy` (Recording is also Busy).
    bool anyBusy(Feature::Busy busy) const;

    template<class Role>
    Role *find() const
    {
        for (const Entry &entry : m_entries)
            if (auto *role = dynamic_cast<Role *>(entry.feature.get()))
                return role;
        return nullptr;
    }

    const std::vector<Entry> &entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
