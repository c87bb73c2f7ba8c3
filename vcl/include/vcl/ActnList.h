#pragma once
// Actions: named commands with a caption, state and handler that controls and menu items follow
// through action links, collected in action lists.
#if VCL_EDITION >= 4
#include "vcl/Classes.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <memory>
#include <string>
#include <vector>

class TBasicActionLink;
class TCustomActionList;

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;

    // Runs OnExecute; true when a handler ran.
    virtual bool Execute();
    // Runs OnUpdate so that the action can refresh its state; true when a handler ran.
    virtual bool Update();

    const TNotifyEvent& OnExecute() const { return FOnExecute; }
    // Linked clients whose click runs this action are told of the new handler.
    virtual void SetOnExecute(TNotifyEvent Value);
    TNotifyEvent OnUpdate;
    // Raised after every change of the action's properties.
    TNotifyEvent OnChange;

    // The component whose click is being executed, set by TBasicActionLink::Execute.
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value);

    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value);
    int ClientCount() const { return static_cast<int>(FClients.size()); }
    TBasicActionLink* Clients(int Index) const { return FClients.at(Index); }

protected:
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Calls Proc for every registered link; a link may unregister itself meanwhile.
    template <class F> void ForEachClient(F Proc) {
        for (std::size_t i = 0; i < FClients.size(); ++i)
            Proc(FClients[i]);
    }

private:
    std::vector<TBasicActionLink*> FClients;
    TNotifyEvent FOnExecute;
    TComponent* FActionComponent = nullptr;
};

// The tie between an action and one client (a control, a menu item): the client creates it and
// the action pushes its changes into it.
class TBasicActionLink : public TObject {
public:
    // Calls AssignClient, which from here reaches only this class's version: a link class that
    // overrides AssignClient calls it again from its own constructor.
    explicit TBasicActionLink(TObject* AClient);
    ~TBasicActionLink() override;

    TBasicAction* Action() const { return FAction; }
    virtual void SetAction(TBasicAction* Value);
    // Executes the action on behalf of AComponent (its ActionComponent meanwhile).
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();
    virtual bool IsOnExecuteLinked() { return true; }
    virtual void SetOnExecute(const TNotifyEvent&) {}

    // Raised with the action as sender when the link's action changes.
    TNotifyEvent OnChange;

protected:
    virtual void AssignClient(TObject*) {}
    virtual void Change();

    TBasicAction* FAction = nullptr;
};

class TContainedAction : public TBasicAction {
public:
    explicit TContainedAction(TComponent* AOwner);
    ~TContainedAction() override;

    // The list asked first; without one (or when it does not handle it) the action's own handler.
    bool Execute() override;
    bool Update() override;

    TCustomActionList* ActionList() const { return FActionList; }
    // Moves the action into Value's list (out of its old one); the same as Value->AddAction.
    void SetActionList(TCustomActionList* Value);
    const std::string& Category() const { return FCategory; }
    void SetCategory(const std::string& Value);
    int Index() const;
    void SetIndex(int Value);

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    TCustomActionList* FActionList = nullptr;
    std::string FCategory;
};

class TCustomAction : public TContainedAction {
public:
    explicit TCustomAction(TComponent* AOwner);

    // Refreshes the state through OnUpdate, then runs only while enabled.
    bool Execute() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    std::string FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    int FHelpContext = 0;
    std::string FHint;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    bool FVisible = true;
};

class TAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
};

// A link that carries the properties of a TCustomAction. The base versions count a property as
// linked whenever the action is a TCustomAction and write nothing; a client's link overrides
// the setters to write into the client and narrows the Is...Linked tests to what it follows.
class TActionLink : public TBasicActionLink {
public:
    using TBasicActionLink::TBasicActionLink;

    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsHelpContextLinked();
    virtual bool IsHintLinked();
    virtual bool IsImageIndexLinked();
    virtual bool IsShortCutLinked();
    virtual bool IsVisibleLinked();
    bool IsOnExecuteLinked() override;

    virtual void SetCaption(const std::string&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHelpContext(int) {}
    virtual void SetHint(const std::string&) {}
    virtual void SetImageIndex(int) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetVisible(bool) {}

protected:
    bool ActionIsCustom() const;
};

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public TComponent {
public:
    explicit TCustomActionList(TComponent* AOwner);
    // Frees the actions it still holds, whoever owns them.
    ~TCustomActionList() override;

    int ActionCount() const { return FActions.Count(); }
    TContainedAction* Actions(int Index) const { return FActions[Index]; }
    int IndexOf(const TContainedAction* Action) const { return FActions.IndexOf(Action); }
    // Takes the action in, out of its old list; the list follows the action's freeing.
    void AddAction(TContainedAction* Action);
    void RemoveAction(TContainedAction* Action);
    // Puts the action at Index (clamped to the list); nothing for an action of another list.
    void MoveAction(TContainedAction* Action, int Index);
    // Raises OnChange for a change of how one of its actions is shown (its category).
    void ActionChanged(TContainedAction* Action);
    // Offers the action to OnExecute / OnUpdate; true when the handler set Handled.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    // Executes the enabled, visible action with this shortcut, if there is one.
    bool IsShortCut(TShortCut ShortCut);
    // The images of the actions' ImageIndex; a change of the list counts as a change of ours.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TNotifyEvent OnChange;

    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TList<TContainedAction> FActions;
    TCustomImageList* FImages = nullptr;
    std::unique_ptr<TChangeLink> FImageChangeLink;
};

class TActionList : public TCustomActionList {
public:
    using TCustomActionList::TCustomActionList;
};

#endif
