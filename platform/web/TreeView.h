#pragma once
// A tree of nodes, each with a text, optional data of the form's own and children. Filling
// and clearing between BeginUpdate and EndUpdate reaches the browser as one update.
#include <any>
#include <memory>

#include "platform/web/Control.h"

namespace web {

class TreeView;

class TreeNode {
public:
    const BiText& Text() const { return text_; }
    void SetText(BiText t);
    TreeNode* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TreeNode>>& Children() const { return children_; }
    int Index() const;  // among its siblings
    int Level() const;  // 0 for a root
    uint64_t Id() const { return id_; }
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool v);
    std::any Data;  // what the form attaches to the node

private:
    friend class TreeView;
    TreeView* tree_ = nullptr;
    TreeNode* parent_ = nullptr;
    uint64_t id_ = 0;
    BiText text_;
    bool expanded_ = true;
    std::vector<std::unique_ptr<TreeNode>> children_;
};

class TreeView : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "treeview"; }

    // Adds a node under parent (a root when null) and returns it.
    TreeNode* Add(TreeNode* parent, BiText text, std::any data = {});
    void Delete(TreeNode* node);
    void Clear();
    // Every node, depth first in display order.
    std::vector<TreeNode*> Nodes() const;
    int Count() const { return int(Nodes().size()); }
    TreeNode* FindById(uint64_t id) const;
    TreeNode* Selected() const { return selected_; }
    // Selects a node (nullptr clears); OnChange is for the user's choice only.
    void Select(TreeNode* node);
    void FullExpand();
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    NotifyEvent OnChange;

    void ApplyValue(const json& value) override;
    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;

private:
    friend class TreeNode;
    void Touched();
    json NodeJson(const TreeNode& n) const;

    std::vector<std::unique_ptr<TreeNode>> roots_;
    TreeNode* selected_ = nullptr;
    uint64_t nextId_ = 1;
    int updating_ = 0;
    bool touched_ = false;
};

}  // namespace web
