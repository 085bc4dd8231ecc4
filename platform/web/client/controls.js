// Building, updating and removing controls from the command stream. What every kind shares
// (geometry, visibility, enabled state, hint, font, colour, click events) is applied here;
// the rest belongs to the kind's renderer.
import { app, wants, sendEvent, effectivelyEnabled, typing } from './runtime.js';
import { rendererOf } from './registry.js';
import { attachPointer, fingerStyle } from './pointer.js';

export function buildControl(node, parent) {
  const renderer = rendererOf(node.kind);
  const ctl = { id: node.id, kind: node.kind, name: node.name, props: {}, parent, children: [], renderer };
  app.controls.set(ctl.id, ctl);
  ctl.el = renderer.create(ctl);
  if (!ctl.content) ctl.content = ctl.el;
  ctl.el.dataset.id = ctl.id;
  ctl.el.dataset.name = node.name;
  ctl.el.classList.add('tv-ctl', 'tv-' + node.kind);
  if (!renderer.ownClick) attachClicks(ctl);
  if (!renderer.nonVisual) attachPointer(ctl);
  applyProps(ctl, node.props || {});
  for (const child of node.children || []) insertChild(ctl, buildControl(child, ctl));
  return ctl;
}

function attachClicks(ctl) {
  const innermost = (e) => e.target.closest('.tv-ctl') === ctl.el;
  ctl.el.addEventListener('click', (e) => {
    if (innermost(e) && wants(ctl, 'click') && effectivelyEnabled(ctl))
      sendEvent(ctl, 'click', { x: Math.round(e.offsetX), y: Math.round(e.offsetY) });
  });
  ctl.el.addEventListener('dblclick', (e) => {
    if (innermost(e) && wants(ctl, 'dblclick') && effectivelyEnabled(ctl)) sendEvent(ctl, 'dblclick', {});
  });
}

export function insertChild(parent, child, index) {
  const at = index === undefined || index > parent.children.length ? parent.children.length : index;
  parent.children.splice(at, 0, child);
  if (!child.renderer.nonVisual) {
    const next = parent.children.slice(at + 1).find((c) => !c.renderer.nonVisual && c.el.parentNode === parent.content);
    parent.content.insertBefore(child.el, next ? next.el : null);
  }
  if (parent.renderer.childrenChanged) parent.renderer.childrenChanged(parent);
}

// Props the server writes only while they are set: a whole set of props (an update) without
// one of them clears it.
const WHEN_SET = ['color', 'font', 'dragGrid'];

export function applyProps(ctl, props) {
  if ('left' in props) for (const k of WHEN_SET) if (!(k in props)) props = { ...props, [k]: undefined };
  Object.assign(ctl.props, props);
  const el = ctl.el;
  if ('visible' in props && ctl.kind !== 'form') el.classList.toggle('tv-hidden', props.visible === false);
  if ('enabled' in props) el.classList.toggle('tv-disabled', props.enabled === false);
  if ('hint' in props) {
    if (props.hint) el.title = props.hint;
    else el.removeAttribute('title');
  }
  if ('dragGrid' in props || 'events' in props) fingerStyle(ctl);
  if ('color' in props) el.style.backgroundColor = props.color || '';
  if ('font' in props || 'visible' in props) {
    const f = ctl.props.font || {};
    el.style.fontFamily = f.name ? `"${f.name}", var(--tv-font)` : '';
    el.style.fontSize = f.size ? f.size + 'px' : '';
    el.style.fontWeight = f.bold ? 'bold' : '';
    el.style.fontStyle = f.italic ? 'italic' : '';
    el.style.color = f.color || '';
  }
  ctl.renderer.update(ctl, props);
  if (ctl.parent && ctl.parent.renderer.childrenChanged && ('visible' in props || 'caption' in props))
    ctl.parent.renderer.childrenChanged(ctl.parent);
}

export function destroyControl(ctl) {
  for (const c of [...ctl.children]) forget(c);
  clearTimeout(typing.get(ctl));
  typing.delete(ctl);
  app.controls.delete(ctl.id);
  app.changed.delete(ctl.id);
  if (ctl.renderer.dispose) ctl.renderer.dispose(ctl);
  ctl.el.remove();
  if (ctl.parent) {
    const p = ctl.parent;
    p.children = p.children.filter((c) => c !== ctl);
    if (p.renderer.childrenChanged) p.renderer.childrenChanged(p);
  }
}

function forget(ctl) {
  for (const c of ctl.children) forget(c);
  clearTimeout(typing.get(ctl));
  typing.delete(ctl);
  app.controls.delete(ctl.id);
  app.changed.delete(ctl.id);
  if (ctl.renderer.dispose) ctl.renderer.dispose(ctl);
}

export function formOf(ctl) {
  let c = ctl;
  while (c && c.kind !== 'form') c = c.parent;
  return c;
}

export function textAlign(a, rtl) {
  if (a === 'center') return 'center';
  if (a === 'right') return rtl ? 'left' : 'right';
  return rtl ? 'right' : 'left';
}
