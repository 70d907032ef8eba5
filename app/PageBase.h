#pragma once
// The bases of every page, modal dialog and owned window: the controls come
// from a dialog template in res/, are found by id, and keep their places on
// resize through an anchoring table. F1 opens the window's help topic.
#include "app/Utils.h"
#include "core/Clock.h"
#include "platform/DialogBuilder.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

class CModalDialog;

namespace kx {

// Runs a modal dialog and returns its result. The one seam through which
// pages and dialogs run their dialogs, so tests can answer them without a
// window; the default shows the dialog (DoModal).
class IModalRunner {
public:
    virtual ~IModalRunner() = default;
    virtual int Run(CModalDialog& dialog) = 0;
};

IModalRunner& DefaultModalRunner();

// The outside effects a window may cause, each behind its interface; the
// real ones by default. None is owned: whoever hands in others keeps them
// alive while the window lives. A window hands its own to the dialogs it
// runs.
struct Services {
    IMessageBox* messageBox = &SystemMessageBox();
    IFileDialog* fileDialog = &SystemFileDialog();
    IUrlOpener* urlOpener = &SystemUrlOpener();
    IClock* clock = &SystemClockInstance();
    IModalRunner* modal = &DefaultModalRunner();
};

} // namespace kx

// Shared by pages, modal dialogs and owned windows.
class CDialogParts {
public:
    QWidget* GetDlgItem(int id) const { return controls.Item(id); }
    template <class T> T* Item(int id) const { return controls.Get<T>(id); }
    int LastWidth() const { return lastWidth; }
    int LastHeight() const { return lastHeight; }
    // True once the controls are built; false after a failed Create.
    bool IsCreated() const { return created; }

    void SetServices(const kx::Services& s) { services = s; }
    const kx::Services& Services() const { return services; }
    // Dialogs run by RunModal go through runner (not owned; nullptr: the
    // default) and inherit it, so their own dialogs do too.
    void SetModalRunner(kx::IModalRunner* runner) { services.modal = runner ? runner : &kx::DefaultModalRunner(); }
    kx::IModalRunner& ModalRunner() const { return *services.modal; }
    // Runs dialog through the modal runner, handing it these services.
    int RunModal(CModalDialog& dialog);

    // Shortcuts to the services.
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) const
    {
        return services.messageBox->Show(owner, text, caption, type);
    }
    int OpenUrl(const std::string& address) const { return services.urlOpener->Open(address); }

protected:
    // False, with a message on stderr, when the template does not exist:
    // the caller must not go on to OnInitDialog.
    bool Build(QWidget* host, int templateId, const kx::ControlFactory& factory);
    // The template, or null with the same message as Build.
    static const kx::DialogTemplate* Template(const QWidget* host, int templateId);
    void Anchor(QWidget* host, int sizeType, int cx, int cy);

    kx::DialogControls controls;
    std::vector<AnchorEntry> anchors;
    const char* helpTopic = nullptr;
    int lastWidth = 0;
    int lastHeight = 0;
    bool created = false;

    kx::Services services;
};

// A modeless child page, created once and shown by the page container.
class CPageBase : public QWidget, public CDialogParts {
    Q_OBJECT
public:
    CPageBase(int templateId, QWidget* parent);
    // Builds the controls, records the client size and runs OnInitDialog.
    // False when the template is missing: then nothing ran and the page
    // must not be used.
    bool Create();
    // Whether Create can build the page, without building it: false, with
    // the same message, when the template is missing.
    bool CanCreate() const { return Template(this, templateId) != nullptr; }
    // The client size the template gives, built or not.
    QSize DesignSize() const;
    // The main window's close box reached this page: save what it keeps.
    virtual void OnClose() {}
    virtual void OnHelpInfo();

protected:
    virtual void OnInitDialog() {}
    // Lets a page make its own widget for a control id.
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    void resizeEvent(QResizeEvent* e) override;

private:
    int templateId;
};

// A modal dialog: DoModal returns IDOK or IDCANCEL (-1 when its template is
// missing). Buttons with ids IDOK and IDCANCEL call OnOK and OnCancel.
class CModalDialog : public QDialog, public CDialogParts {
    Q_OBJECT
public:
    CModalDialog(int templateId, QWidget* parent);
    // Builds the controls and runs OnInitDialog once; DoModal calls it.
    bool Create();
    int DoModal();
    // What pressing OK or Cancel does, without a running dialog: returns
    // the result it ended with, or 0 while the dialog stays open.
    int Press(int id);
    virtual void OnHelpInfo();

protected:
    virtual void OnInitDialog() {}
    virtual void OnOK() { EndDialog(kx::IDOK); }
    virtual void OnCancel() { EndDialog(kx::IDCANCEL); }
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    void EndDialog(int result) { done(result); }
    void resizeEvent(QResizeEvent* e) override;
    void reject() override { OnCancel(); }

private:
    int templateId;
};

// A top-level window owned by a page (the player's host): created hidden,
// shown and hidden on request, deleted when closed. Closing emits Closed
// first, after OnClose released what the window holds; the owner keeps a
// QPointer, which is empty once the window is gone (at the next turn of the
// event loop). Deleted with its owner at the latest.
class CModelessWindow : public QWidget, public CDialogParts {
    Q_OBJECT
public:
    CModelessWindow(int templateId, QWidget* owner);
    // Builds the controls (the window stays hidden) and runs OnInitDialog.
    // False when the template is missing.
    bool Create();
    void ShowWindow(bool show) { setVisible(show); }
    virtual void OnHelpInfo();

signals:
    void Closed();

protected:
    virtual void OnInitDialog() {}
    // The window is closing: release what it holds.
    virtual void OnClose() {}
    virtual QWidget* CreateControl(const kx::ControlTemplate&, QWidget*) { return nullptr; }
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int templateId;
    bool closing = false;
};
