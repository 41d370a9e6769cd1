// Ownership and the few component traits the program relies on: an owner
// destroys what it owns, and a component can be flagged as sitting in a
// form designer (there is no designer here; the flag exists for the tray icon).
#pragma once

#include <functional>
#include <vector>

class TComponent;

// An event slot: the handler plus the object it belongs to, captured in the callable.
using TNotifyEvent = std::function<void(TComponent* sender)>;

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }

    bool Designing() const { return designing_; }
    void SetDesigning(bool designing) { designing_ = designing; }

    // Called once the component's properties have been set.
    virtual void Loaded() {}

protected:
    // Destroys the owned components, last-created first; the destructor does
    // it last of all, a class whose own parts must outlive them earlier.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;  // in the order of ownership
    bool designing_ = false;
};
