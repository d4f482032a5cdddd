import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'

// The scripts the desktop program injects into the page: the link opener and the drag regions.
const shell = { openUrl: vi.fn(), startWindowDrag: vi.fn(), toggleMaximized: vi.fn() }

function inject(name: string): void {
  const source = readFileSync(resolve(__dirname, '../../desktop/shell', name), 'utf8')
  new Function(source)()
}

beforeAll(() => {
  ;(window as unknown as { __SCROLLWISE_SHELL__: Promise<typeof shell> }).__SCROLLWISE_SHELL__ =
    Promise.resolve(shell)
  inject('links.js')
  inject('drag.js')
})

beforeEach(() => {
  vi.clearAllMocks()
  document.body.innerHTML = ''
  document.head.querySelector('base')?.remove()
})

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

describe('link opener', () => {
  it.each([
    [
      'target _blank, https',
      '<a href="https://127.0.0.1:9/a" target="_blank">x</a>',
      {},
      'https://127.0.0.1:9/a',
    ],
    [
      'target _blank, mailto',
      '<a href="mailto:a@example.com" target="_blank">x</a>',
      {},
      'mailto:a@example.com',
    ],
    ['target _blank, tel', '<a href="tel:+123" target="_blank">x</a>', {}, 'tel:+123'],
    ['ctrl held', '<a href="http://127.0.0.1:9/">x</a>', { ctrlKey: true }, 'http://127.0.0.1:9/'],
    ['shift held', '<a href="http://127.0.0.1:9/">x</a>', { shiftKey: true }, 'http://127.0.0.1:9/'],
    ['a plain click', '<a href="https://127.0.0.1:9/">x</a>', {}, null],
    ['meta held', '<a href="https://127.0.0.1:9/" target="_blank">x</a>', { metaKey: true }, null],
    ['alt held', '<a href="https://127.0.0.1:9/" target="_blank">x</a>', { altKey: true }, null],
    ['another button', '<a href="https://127.0.0.1:9/" target="_blank">x</a>', { button: 1 }, null],
    ['a file address', '<a href="file:///etc/passwd" target="_blank">x</a>', {}, null],
    ['no address', '<a target="_blank">x</a>', {}, null],
  ])('%s', async (_, html, init, opened) => {
    document.body.innerHTML = html
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, ...init })
    document.querySelector('a')!.dispatchEvent(event)
    await settle()
    if (opened) {
      expect(shell.openUrl).toHaveBeenCalledWith(opened)
      expect(event.defaultPrevented).toBe(true)
    } else {
      expect(shell.openUrl).not.toHaveBeenCalled()
      expect(event.defaultPrevented).toBe(false)
    }
  })

  it('follows the document base target and clicks on the link’s children', async () => {
    document.head.insertAdjacentHTML('beforeend', '<base target="_blank">')
    document.body.innerHTML = '<a href="https://127.0.0.1:9/b"><span id="inner">x</span></a>'
    document
      .getElementById('inner')!
      .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
    await settle()
    expect(shell.openUrl).toHaveBeenCalledWith('https://127.0.0.1:9/b')
  })

  it('leaves clicks the page handled itself', async () => {
    document.body.innerHTML = '<a href="https://127.0.0.1:9/" target="_blank">x</a>'
    const link = document.querySelector('a')!
    link.addEventListener('click', (e) => e.preventDefault())
    link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
    await settle()
    expect(shell.openUrl).not.toHaveBeenCalled()
  })
})

describe('drag regions', () => {
  const HEADER = `
    <header id="direct" data-sw-drag-region><span id="direct-child">t</span></header>
    <header id="deep" data-sw-drag-region="deep">
      <span id="deep-child">t</span>
      <button id="button">b</button>
      <button id="marked-button" data-sw-drag-region>b</button>
      <div id="tabbable" tabindex="0">t</div>
      <div id="untabbable" tabindex="-1">t</div>
      <div id="role" role="tab">t</div>
      <div data-sw-drag-region="false"><span id="blocked">t</span></div>
    </header>`

  it.each([
    ['a direct press on a plain region', 'direct', true],
    ['a press inside a plain region', 'direct-child', false],
    ['a press inside a deep region', 'deep-child', true],
    ['a button inside a deep region', 'button', false],
    ['a button marked itself', 'marked-button', true],
    ['an element with a tab index', 'tabbable', false],
    ['an element with tab index -1', 'untabbable', true],
    ['an element with a control role', 'role', false],
    ['a press under a "false" mark', 'blocked', false],
  ])('%s', async (_, id, drags) => {
    document.body.innerHTML = HEADER
    document
      .getElementById(id)!
      .dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 1 }))
    await settle()
    expect(shell.startWindowDrag).toHaveBeenCalledTimes(drags ? 1 : 0)
  })

  it('toggles the size on a double press and ignores other buttons', async () => {
    document.body.innerHTML = HEADER
    const header = document.getElementById('deep')!
    header.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 2 }))
    header.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 2, detail: 1 }))
    await settle()
    expect(shell.toggleMaximized).toHaveBeenCalledTimes(1)
    expect(shell.startWindowDrag).not.toHaveBeenCalled()
  })
})
