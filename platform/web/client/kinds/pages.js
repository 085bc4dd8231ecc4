// Page control: a row of tabs (hidden tabs left out) over the active page.
import { registerKind } from '../registry.js';
import { markChanged, sendEvent, wants } from '../runtime.js';
import { layoutChildren } from '../layout.js';

function showActive(ctl) {
  for (const page of ctl.children) page.el.hidden = page.id !== ctl.props.active;
  for (const tab of ctl.tabs.children) tab.classList.toggle('tv-active', Number(tab.dataset.page) === ctl.props.active);
}

function renderTabs(ctl) {
  ctl.tabs.replaceChildren();
  for (const page of ctl.children) {
    if (page.props.tabVisible === false || page.props.visible === false) continue;
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.className = 'tv-tab';
    tab.dataset.page = page.id;
    tab.dataset.name = page.name;
    tab.textContent = page.props.caption || '';
    tab.disabled = page.props.enabled === false;
    tab.addEventListener('click', () => {
      if (ctl.props.active === page.id) return;
      ctl.props.active = page.id;
      showActive(ctl);
      layoutChildren(page);
      markChanged(ctl);
      if (wants(ctl, 'tab')) sendEvent(ctl, 'tab');
    });
    ctl.tabs.append(tab);
  }
  showActive(ctl);
}

registerKind('pagecontrol', {
  container: true,
  ownClick: true,
  create(ctl) {
    const el = document.createElement('div');
    ctl.tabs = document.createElement('div');
    ctl.tabs.className = 'tv-tabs';
    ctl.content = document.createElement('div');
    ctl.content.className = 'tv-pages';
    el.append(ctl.tabs, ctl.content);
    return el;
  },
  update: renderTabs,
  childrenChanged: renderTabs,
  value: (ctl) => ctl.props.active,
});

registerKind('tabsheet', {
  container: true,
  selfPlaced: true,
  create: () => document.createElement('div'),
  update(ctl) {
    if (ctl.parent && ctl.parent.tabs) renderTabs(ctl.parent);
  },
});
