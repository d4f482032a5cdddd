// Injected by the desktop program before the page's own scripts: publishes the command bridge as
// window.__SCROLLWISE_HOST__ (its presence tells the page it runs inside the host). Calls made
// before the web channel is up wait for it.
(() => {
  'use strict'
  const channel = new Promise((resolve) => {
    const connect = () => {
      if (window.qt && window.qt.webChannelTransport)
        new QWebChannel(window.qt.webChannelTransport, (ch) => resolve(ch.objects))
      else setTimeout(connect, 5)
    }
    connect()
  })

  let nextId = 1
  const pending = new Map()
  const handlers = new Map()

  channel.then(({ commands, events }) => {
    commands.replied.connect((id, replyJson) => {
      const call = pending.get(id)
      if (!call) return
      pending.delete(id)
      const reply = JSON.parse(replyJson)
      if (reply.ok) call.resolve(reply.value === undefined ? null : reply.value)
      // A fixed text of the catalogue goes on as the record, for the page to word in its language.
      else call.reject(reply.errorEntry === undefined ? reply.error : reply)
    })
    events.hostEvent.connect((name, payloadJson) => {
      const payload = JSON.parse(payloadJson)
      for (const handler of handlers.get(name) || []) handler(payload)
    })
  })

  window.__SCROLLWISE_HOST__ = Object.freeze({
    invoke(name, args = {}) {
      return channel.then(
        ({ commands }) =>
          new Promise((resolve, reject) => {
            const id = nextId++
            pending.set(id, { resolve, reject })
            commands.call(id, String(name), JSON.stringify(args === undefined ? {} : args))
          }),
      )
    },
    on(event, handler) {
      const list = handlers.get(event) || []
      list.push(handler)
      handlers.set(event, list)
    },
  })

  window.__SCROLLWISE_SHELL__ = channel.then(({ shell }) => shell)
})()
