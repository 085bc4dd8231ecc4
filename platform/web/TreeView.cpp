/*
 * Keeps the tree as nodes that own their children, each node pointing back at its tree. Every
 * change goes through Touched, which reports it at once or, inside BeginUpdate/EndUpdate, only
 * when the outermost EndUpdate closes. WriteProps then sends the whole tree, with the selection as
 * a node id.
 */
#include "platform/web/TreeView.h"

#include <algorithm>
#include <functional>

namespace web {

void TreeNode::SetText(BiText t) {
    text_ = std::move(t);
    if (tree_) tree_->Touched();
}

void TreeNode::SetExpanded(bool v) {
    expanded_ = v;
    if (tree_) tree_->Touched();
}

int TreeNode::Index() const {
    // A root looks itself up in the tree's roots_; the result is -1 if the node is not found among
    // its siblings.
    const auto& sib = parent_ ? parent_->children_ : tree_->roots_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return -1;
}

int TreeNode::Level() const {
    int l = 0;
    for (TreeNode* p = parent_; p; p = p->parent_) ++l;
    return l;
}

void TreeView::Touched() {
    if (updating_ > 0) touched_ = true;
    else Changed();
}

void TreeView::EndUpdate() {
    // Nested updates count up; only the last EndUpdate reports, and only if something was touched.
    // An unmatched EndUpdate does nothing.
    if (updating_ > 0 && --updating_ == 0 && touched_) {
        touched_ = false;
        Changed();
    }
}

TreeNode* TreeView::Add(TreeNode* parent, BiText text, std::any data) {
    auto n = std::make_unique<TreeNode>();
    n->tree_ = this;
    n->parent_ = parent;
    // Ids start at 1 and are never reused, so 0 can stand for no selection.
    n->id_ = nextId_++;
    n->text_ = std::move(text);
    n->Data = std::move(data);
    TreeNode* raw = n.get();
    (parent ? parent->children_ : roots_).push_back(std::move(n));
    Touched();
    return raw;
}

void TreeView::Delete(TreeNode* node) {
    if (!node) return;
    // The selection is cleared when it is the node or any of its descendants, since erasing the
    // node destroys its whole subtree.
    for (TreeNode* s = selected_; s; s = s->parent_)
        if (s == node) {
            selected_ = nullptr;
            break;
        }
    auto& sib = node->parent_ ? node->parent_->children_ : roots_;
    sib.erase(std::remove_if(sib.begin(), sib.end(), [node](auto& p) { return p.get() == node; }), sib.end());
    Touched();
}

void TreeView::Clear() {
    roots_.clear();
    selected_ = nullptr;
    Touched();
}

std::vector<TreeNode*> TreeView::Nodes() const {
    std::vector<TreeNode*> out;
    std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> walk = [&](const auto& list) {
        for (const auto& n : list) {
            out.push_back(n.get());
            walk(n->children_);
        }
    };
    walk(roots_);
    return out;
}

TreeNode* TreeView::FindById(uint64_t id) const {
    for (TreeNode* n : Nodes())
        if (n->id_ == id) return n;
    return nullptr;
}

void TreeView::Select(TreeNode* node) {
    if (selected_ == node) return;
    selected_ = node;
    Touched();
}

void TreeView::FullExpand() {
    // Flags are set directly so that the whole expansion is a single Touched.
    for (TreeNode* n : Nodes()) n->expanded_ = true;
    Touched();
}

void TreeView::ApplyValue(const json& value) {
    // This is a selection made in the browser: an id that is not found, such as 0, leaves nothing
    // selected, and no Touched is called here.
    if (value.is_number_unsigned() || value.is_number_integer()) selected_ = FindById(value.get<uint64_t>());
}

bool TreeView::Dispatch(const std::string& type, const json& args) {
    return type == "change" ? Fire(OnChange) : Control::Dispatch(type, args);
}

void TreeView::WriteEvents(json& events) const {
    if (OnChange) events.push_back("change");
}

json TreeView::NodeJson(const TreeNode& n) const {
    json kids = json::array();
    for (const auto& c : n.children_) kids.push_back(NodeJson(*c));
    return {
        {"id", n.id_}, {"text", n.text_.Pick(RightToLeft())}, {"expanded", n.expanded_}, {"children", std::move(kids)}};
}

void TreeView::WriteProps(json& p) const {
    json nodes = json::array();
    for (const auto& n : roots_) nodes.push_back(NodeJson(*n));
    p["nodes"] = std::move(nodes);
    p["selected"] = selected_ ? selected_->id_ : 0;
}

}  // namespace web
