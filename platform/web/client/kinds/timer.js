// A timer ticks while it is enabled and its form is open; a tick is skipped while another
// request of the session is in flight. A timer that blinks a control only animates it here.
import { registerKind } from '../registry.js';
import { app, sendEvent, wants } from '../runtime.js';

function blink(ctl, on) {
  if (ctl.blinking) {
    ctl.blinking.el.classList.remove('tv-blink');
    ctl.blinking.el.style.animationDuration = '';
  }
  ctl.blinking = on ? app.controls.get(ctl.props.blink) : null;
  if (!ctl.blinking) return;
  ctl.blinking.el.classList.add('tv-blink');
  ctl.blinking.el.style.animationDuration = 2 * ctl.props.interval + 'ms';
}

function restart(ctl) {
  clearInterval(ctl.handle);
  ctl.handle = 0;
  const p = ctl.props;
  const running = p.enabled !== false && p.interval > 0;
  blink(ctl, running && !!p.blink);
  if (!running || !wants(ctl, 'timer')) return;
  ctl.handle = setInterval(() => {
    if (!app.busy && app.controls.get(ctl.id) === ctl) sendEvent(ctl, 'timer');
  }, p.interval);
}

registerKind('timer', {
  nonVisual: true,
  create: () => document.createElement('span'),
  update: restart,
  dispose(ctl) {
    clearInterval(ctl.handle);
    blink(ctl, false);
  },
});
