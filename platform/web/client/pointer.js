// Pointer events of every control: mouse down, move (at most every MOVE_GAP ms, and never
// while another event is in flight), up, enter and leave, with the button and the position
// inside the control. A control with a drag grid follows a left-button drag, snapping to the
// grid, and its release carries the new position.
import { app, wants, sendEvent, effectivelyEnabled } from './runtime.js';

const MOVE_GAP = 40;

function args(ctl, e) {
  const r = ctl.el.getBoundingClientRect();
  return { button: e.button, x: Math.round(e.clientX - r.left), y: Math.round(e.clientY - r.top),
    shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey };
}

function startDrag(ctl, e) {
  e.preventDefault();
  const grid = ctl.props.dragGrid;
  const s = ctl.el.style;
  const mirrored = s.right !== '' && s.left === '';  // placed from the right edge
  const x0 = e.clientX, y0 = e.clientY;
  const left0 = ctl.props.left, top0 = ctl.props.top;
  const snap = (v) => Math.trunc(v / grid) * grid;
  let moved = false;
  ctl.dragging = true;
  const move = (m) => {
    const dx = (m.clientX - x0) * (mirrored ? -1 : 1), dy = m.clientY - y0;
    if (!moved && Math.abs(dx) + Math.abs(dy) < 3) return;
    moved = true;
    ctl.dragTo = { left: snap(left0 + dx), top: snap(top0 + dy) };
    if (mirrored) s.right = ctl.dragTo.left + 'px';
    else s.left = ctl.dragTo.left + 'px';
    s.top = ctl.dragTo.top + 'px';
  };
  const up = (u) => {
    window.removeEventListener('mousemove', move);
    window.removeEventListener('mouseup', up);
    ctl.dragging = false;
    if (app.controls.get(ctl.id) !== ctl) return;
    const a = args(ctl, u);
    if (moved) {
      Object.assign(a, ctl.dragTo);
      ctl.props.left = a.left;
      ctl.props.top = a.top;
      sendEvent(ctl, 'mouseup', a);
    } else if (wants(ctl, 'mouseup')) {
      sendEvent(ctl, 'mouseup', a);
    }
  };
  window.addEventListener('mousemove', move);
  window.addEventListener('mouseup', up);
}

export function attachPointer(ctl) {
  const el = ctl.el;
  const own = (e) => e.target.closest('.tv-ctl') === el;
  const live = () => app.controls.get(ctl.id) === ctl && effectivelyEnabled(ctl);
  el.addEventListener('mousedown', (e) => {
    if (!own(e) || !live()) return;
    if (ctl.props.dragGrid && e.button === 0) startDrag(ctl, e);
    if (wants(ctl, 'mousedown')) sendEvent(ctl, 'mousedown', args(ctl, e));
  });
  el.addEventListener('mouseup', (e) => {
    if (!own(e) || ctl.dragging || !live()) return;
    if (wants(ctl, 'mouseup')) sendEvent(ctl, 'mouseup', args(ctl, e));
  });
  el.addEventListener('mousemove', (e) => {
    if (!wants(ctl, 'mousemove') || ctl.dragging || !own(e) || app.busy || !live()) return;
    const now = performance.now();
    if (now - (ctl.lastMove || 0) < MOVE_GAP) return;
    ctl.lastMove = now;
    sendEvent(ctl, 'mousemove', args(ctl, e));
  });
  el.addEventListener('mouseenter', () => {
    if (wants(ctl, 'mouseenter') && live()) sendEvent(ctl, 'mouseenter', {});
  });
  el.addEventListener('mouseleave', () => {
    if (wants(ctl, 'mouseleave') && live()) sendEvent(ctl, 'mouseleave', {});
  });
}
