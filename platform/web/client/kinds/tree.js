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
    text.className = 'tv-tree-text';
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

function choose(ctl, id) {
  if (id === ctl.selected) return;
  ctl.selected = id;
  render(ctl);
  markChanged(ctl);
  if (wants(ctl, 'change')) sendEvent(ctl, 'change');
}

// Up and Down move along the shown nodes; Right opens a node, Left closes it.
function onKey(ctl, e) {
  if (e.ctrlKey || e.altKey || ctl.props.enabled === false) return;
  const lines = [...ctl.el.querySelectorAll('.tv-tree-line')].map((l) => Number(l.dataset.node));
  const at = lines.indexOf(ctl.selected);
  const rtl = getComputedStyle(ctl.el).direction === 'rtl';
  const node = findNode(ctl.props.nodes || [], ctl.selected);
  let key = e.key;
  if (rtl && (key === 'ArrowLeft' || key === 'ArrowRight')) key = key === 'ArrowLeft' ? 'ArrowRight' : 'ArrowLeft';
  if (key === 'ArrowDown' && at < lines.length - 1) choose(ctl, lines[at + 1]);
  else if (key === 'ArrowUp' && at > 0) choose(ctl, lines[at - 1]);
  else if ((key === 'ArrowRight' || key === 'ArrowLeft') && node && node.children.length) {
    node.expanded = key === 'ArrowRight';
    render(ctl);
  } else return;
  e.preventDefault();
  e.stopPropagation();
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
      choose(ctl, id);
    });
    el.addEventListener('keydown', (e) => onKey(ctl, e));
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
