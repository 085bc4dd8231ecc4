// Tree view: nested nodes with expand toggles; choosing a node is the control's value.
import { registerKind } from '../registry.js';
import { markChanged, sendEvent, wants } from '../runtime.js';

function renderNodes(ctl, nodes, into) {
  for (const n of nodes) {
    const item = document.createElement('li');
    const line = document.createElement('div');
    line.className = 'tv-tree-line';
    line.dataset.node = n.id;
    if (n.id === ctl.selected) line.classList.add('tv-selected');
    const toggle = document.createElement('span');
    toggle.className = 'tv-tree-toggle';
    toggle.textContent = n.children.length ? (n.expanded ? '\u25BE' : '\u25B8') : '';
    const text = document.createElement('span');
    text.textContent = n.text;
    line.append(toggle, text);
    item.append(line);
    if (n.children.length && n.expanded) {
      const ul = document.createElement('ul');
      renderNodes(ctl, n.children, ul);
      item.append(ul);
    }
    into.append(item);
  }
}

function render(ctl) {
  const ul = document.createElement('ul');
  renderNodes(ctl, ctl.props.nodes || [], ul);
  ctl.el.replaceChildren(ul);
}

function findNode(nodes, id) {
  for (const n of nodes) {
    if (n.id === id) return n;
    const c = findNode(n.children, id);
    if (c) return c;
  }
  return null;
}

registerKind('treeview', {
  ownClick: true,
  create(ctl) {
    const el = document.createElement('div');
    el.tabIndex = 0;
    el.addEventListener('click', (e) => {
      const line = e.target.closest('.tv-tree-line');
      if (!line || ctl.props.enabled === false) return;
      const id = Number(line.dataset.node);
      if (e.target.classList.contains('tv-tree-toggle')) {
        const n = findNode(ctl.props.nodes || [], id);
        if (n) n.expanded = !n.expanded;
        render(ctl);
        return;
      }
      if (id === ctl.selected) return;
      ctl.selected = id;
      render(ctl);
      markChanged(ctl);
      if (wants(ctl, 'change')) sendEvent(ctl, 'change');
    });
    el.addEventListener('dblclick', (e) => {
      if (e.target.closest('.tv-tree-line') && wants(ctl, 'dblclick')) sendEvent(ctl, 'dblclick', {});
    });
    return el;
  },
  update(ctl, p) {
    if ('selected' in p) ctl.selected = p.selected;
    if ('nodes' in p || 'selected' in p) render(ctl);
  },
  value: (ctl) => ctl.selected || 0,
});
