// Release: a form asked to go from its own handler stays whole while any
// handler runs, a loop nested in that handler included (a message box, a
// modal dialog), and goes when the outermost loop is idle; one deleted by
// anyone meanwhile is not deleted again.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

using namespace vcl;

namespace {

constexpr win::UINT kPoke = win::WM_USER + 7;

// A form that releases itself when poked, then runs a loop of its own.
class PokedForm : public TForm {
public:
    PokedForm(bool& gone, bool& wholeAfterNestedLoop) : TForm(nullptr), gone_(gone), whole_(wholeAfterNestedLoop) {}
    ~PokedForm() override { gone_ = true; }

protected:
    void Dispatch(TMessage& m) override {
        if (m.Msg != kPoke) {
            TForm::Dispatch(m);
            return;
        }
        Release();
        // A nested loop, as a message box runs: the form must survive it.
        win::PostMessage(GetHandle(), win::WM_NULL);
        Application()->ProcessMessages();
        whole_ = !gone_;
        SetCaption("still here");  // touches the form after the nested loop
    }

private:
    bool& gone_;
    bool& whole_;
};

TEST(Release, TheFormGoesWhenTheOutermostLoopIsIdle) {
    bool gone = false, whole = false;
    auto* form = new PokedForm(gone, whole);
    form->HandleNeeded();
    win::PostMessage(form->GetHandle(), kPoke);
    Application()->ProcessMessages();
    EXPECT_TRUE(whole) << "deleted inside its own handler's nested loop";
    EXPECT_TRUE(gone) << "not deleted once the loop was idle";
}

TEST(Release, AFormDeletedMeanwhileIsNotDeletedAgain) {
    bool gone = false, whole = false;
    auto* owner = new TComponent(nullptr);
    auto* form = new PokedForm(gone, whole);
    owner->InsertComponent(form);
    form->Release();
    delete owner;  // takes the form with it
    EXPECT_TRUE(gone);
    Application()->ProcessMessages();  // must not delete it a second time
}

}  // namespace
