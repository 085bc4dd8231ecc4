#pragma once
// Tx60Security: the permission component of one function (form, report or procedure) of
// the second library unit. Reading a right that is refused shows the refusal, when
// ShowError is set, and answers false. Datasets that ask it before each operation are
// told when it goes away.
#include <string>
#include <vector>

enum Tx60FuncTypes { ft_Unknown, ft_Form, ft_Report, ft_Proc };

class Tx60Security {
public:
    explicit Tx60Security(std::string ownerName = {}) : owner_(std::move(ownerName)) {}
    virtual ~Tx60Security();
    Tx60Security(const Tx60Security&) = delete;
    Tx60Security& operator=(const Tx60Security&) = delete;

    std::string About() const { return "v7.2013-10-25"; }
    Tx60FuncTypes Func_type = ft_Unknown;
    int Func_id = 0;
    const std::string& Desc_a() const { return desc_a_; }
    const std::string& Desc_e() const { return desc_e_; }
    void SetDesc_a(std::string v) { desc_a_ = std::move(v); }
    void SetDesc_e(std::string v) { desc_e_ = std::move(v); }
    bool ShowError = true;
    const std::string& Owner() const { return owner_; }
    // The direction of the main form, which chooses the language of the refusals.
    bool RightToLeft = false;

    bool CanOpen() const;
    bool CanAdd() const;
    bool CanEdit() const;
    bool CanDel() const;
    void SetCanOpen(bool v) { FCanOpen = v; }
    void SetCanAdd(bool v) { FCanAdd = v; }
    void SetCanEdit(bool v) { FCanEdit = v; }
    void SetCanDel(bool v) { FCanDel = v; }

    // Objects holding a pointer to this component, cleared when it is destroyed.
    void Watch(Tx60Security** holder);
    void Unwatch(Tx60Security** holder);

private:
    bool Answer(bool right, const char* arabic, const char* english) const;
    bool FCanEdit = true, FCanAdd = true, FCanDel = true, FCanOpen = true;
    std::string desc_a_, desc_e_, owner_;
    std::vector<Tx60Security**> holders_;
};
