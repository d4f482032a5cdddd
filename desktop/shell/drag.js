// Injected by the desktop program: a left press on an element marked data-sw-drag-region moves
// the window, a double press maximizes or restores it. "" or "true" count direct presses only,
// "deep" presses anywhere inside, "false" blocks the element and its ancestors. Controls block
// dragging unless they are marked themselves.
(() => {
  'use strict'
  const ATTRIBUTE = 'data-sw-drag-region'
  const CLICKABLE_TAGS = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'])
  const CLICKABLE_ROLES = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'])

  const isClickable = (el) =>
    CLICKABLE_TAGS.has(el.tagName) ||
    el.isContentEditable ||
    (el.hasAttribute('tabindex') && el.getAttribute('tabindex') !== '-1') ||
    CLICKABLE_ROLES.has(el.getAttribute('role'))

  const startsDrag = (target) => {
    for (let el = target; el instanceof Element; el = el.parentElement) {
      if (el.hasAttribute(ATTRIBUTE)) {
        const value = el.getAttribute(ATTRIBUTE)
        if (value === 'false') return false
        if (value === 'deep' || el === target) return true
      } else if (isClickable(el)) return false
    }
    return false
  }

  window.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !startsDrag(event.target)) return
    event.preventDefault()
    const double = event.detail === 2
    window.__SCROLLWISE_SHELL__.then((shell) => (double ? shell.toggleMaximized() : shell.startWindowDrag()))
  })
})()
