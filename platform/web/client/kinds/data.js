// Data-aware edit (shows the field's display text, and its edit text while focused), date
// and time pickers, and the non-visual data links.
import { registerKind, rendererOf } from '../registry.js';
import { app, markChanged, sendEvent, wants, takesServerValue } from '../runtime.js';
import './inputs.js';

const edit = rendererOf('edit');
const typed = (ctl) => app.changed.has(ctl.id);

registerKind('dbedit', {
  create(ctl) {
    const el = edit.create(ctl);
    el.addEventListener('focus', () => {
      if (!typed(ctl)) el.value = ctl.props.text ?? '';
    });
    el.addEventListener('blur', () => {
      if (!typed(ctl)) el.value = ctl.props.displayText ?? ctl.props.text ?? '';
    });
    return el;
  },
  update(ctl, p) {
    edit.update(ctl, p);
    if (document.activeElement !== ctl.el && !typed(ctl) && 'displayText' in ctl.props) ctl.el.value = ctl.props.displayText;
  },
  value: (ctl) => ctl.el.value,
});

registerKind('datetimepicker', {
  create(ctl) {
    const el = document.createElement('input');
    el.addEventListener('change', () => {
      markChanged(ctl);
      if (wants(ctl, 'change')) sendEvent(ctl, 'change');
    });
    return el;
  },
  update(ctl, p) {
    const el = ctl.el;
    const type = ctl.props.pickerKind === 'time' ? 'time' : 'date';
    if (el.type !== type) el.type = type;
    if ('value' in p && takesServerValue(ctl)) el.value = p.value || '';
    el.readOnly = !!ctl.props.readOnly;
    el.disabled = ctl.props.enabled === false;
  },
  value: (ctl) => ctl.el.value,
});

registerKind('datalink', { nonVisual: true, create: () => document.createElement('span'), update() {} });
